# SDL2 for a platform the distribution has no SDL2 package for (Windows, the
# web), as TESSALOOM_SDL2_PREFIX. Given, it is used as it is: an SDL2 built
# or installed for that platform by any means. Otherwise it is the build of
# scripts/sdl2 in its cache: keyed, as the script keys it, by the full
# Debian version of the machine's libsdl2-dev (whose source it is built
# from) and the revision of the way it is built.
#   set(TESSALOOM_SDL2_TARGET windows|web) before including this file.
set(TESSALOOM_SDL2_PREFIX "" CACHE PATH
  "SDL2 built for the target platform (its install prefix); by default the build of scripts/sdl2")
# The checks CMake compiles read this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSALOOM_SDL2_PREFIX)
if(NOT TESSALOOM_SDL2_PREFIX)
  if(DEFINED ENV{TESSALOOM_CACHE})
    set(_cache $ENV{TESSALOOM_CACHE})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_cache $ENV{XDG_CACHE_HOME}/tessaloom)
  else()
    set(_cache $ENV{HOME}/.cache/tessaloom)
  endif()
  # The same rules and recipe revision as scripts/sdl2's.
  execute_process(COMMAND dpkg-query -W -f=\${source:Version}\n libsdl2-dev
    OUTPUT_VARIABLE _version RESULT_VARIABLE _failed ERROR_QUIET)
  if(_failed OR NOT _version)
    message(FATAL_ERROR "No SDL2 for ${TESSALOOM_SDL2_TARGET}: build it with "
      "scripts/sdl2 ${TESSALOOM_SDL2_TARGET} (Debian or Ubuntu), or set "
      "TESSALOOM_SDL2_PREFIX to an SDL2 built for it")
  endif()
  # With arm64's libsdl2-dev beside the machine's own: the first, the same.
  string(REGEX REPLACE "\n.*" "" _version "${_version}")
  string(REPLACE ":" "_" _version "${_version}")
  set(TESSALOOM_SDL2_PREFIX ${_cache}/sdl2-${_version}-${TESSALOOM_SDL2_TARGET}-r2)
endif()
