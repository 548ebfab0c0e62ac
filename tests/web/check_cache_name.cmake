# cmake -DSW=<sw.js> -DVERSION=... -P check_cache_name.cmake
file(STRINGS ${SW} line REGEX "^const CACHE = ")
if(NOT line MATCHES "^const CACHE = 'tessaloom-${VERSION}-[0-9a-f]+';$")
  message(FATAL_ERROR "the service worker's cache is not named by ${VERSION}: ${line}")
endif()
message(STATUS "${line}")
