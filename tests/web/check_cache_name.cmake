# The service worker's caches are named by the build, which carries the
# project's version and a hash.
# cmake -DSW=<sw.js> -DVERSION=... -P check_cache_name.cmake
file(READ ${SW} sw)
string(REPLACE "." "\\." version "${VERSION}")
if(NOT sw MATCHES "\nconst BUILD = 'tessaloom-${version}-[0-9a-f]+';\n")
  string(REGEX MATCH "\nconst BUILD = [^\n]*" line "${sw}")
  message(FATAL_ERROR "the service worker's build is not named by ${VERSION}:${line}")
endif()
message(STATUS "the cache is named by ${VERSION}")
