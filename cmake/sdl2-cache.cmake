# SDL2 for a platform the distribution has no SDL2 package for (Windows, the
# web), as TESSALOOM_SDL2_PREFIX. Given, it is used as it is: an SDL2 built
# or installed for that platform by any means. Otherwise it is the build of
# scripts/lib/sdl2.sh in its cache, whose prefix the script names.
#   set(TESSALOOM_SDL2_TARGET windows|web) before including this file.
set(TESSALOOM_SDL2_PREFIX "" CACHE PATH
  "SDL2 built for the target platform (its install prefix); by default the build of scripts/lib/sdl2.sh")
# The checks CMake compiles read this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSALOOM_SDL2_PREFIX)
if(NOT TESSALOOM_SDL2_PREFIX)
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/sdl2.sh --prefix ${TESSALOOM_SDL2_TARGET}
    OUTPUT_VARIABLE _prefix OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE _error RESULT_VARIABLE _failed)
  if(_failed OR NOT _prefix)
    message(FATAL_ERROR "No SDL2 for ${TESSALOOM_SDL2_TARGET} (${_error}): build it with "
      "scripts/lib/sdl2.sh ${TESSALOOM_SDL2_TARGET} (Debian or Ubuntu), or set "
      "TESSALOOM_SDL2_PREFIX to an SDL2 built for it")
  endif()
  set(TESSALOOM_SDL2_PREFIX ${_prefix})
endif()
