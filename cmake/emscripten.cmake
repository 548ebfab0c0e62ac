# Building the page with emscripten: an emsdk's (EMSDK), the one em-config
# names, or Debian's. SDL2 comes from scripts/lib/sdl2.sh web, in its cache, or
# from TESSALOOM_SDL2_PREFIX; it is named by SDL2_DIR, since a prefix path
# would find emscripten's own stub config first.
if(DEFINED ENV{EMSDK} AND EXISTS "$ENV{EMSDK}/upstream/emscripten/cmake")
  set(_emscripten $ENV{EMSDK}/upstream/emscripten)
else()
  execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE _emscripten
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT _emscripten OR NOT EXISTS "${_emscripten}/cmake")
    set(_emscripten /usr/share/emscripten)
  endif()
endif()
include(${_emscripten}/cmake/Modules/Platform/Emscripten.cmake)

set(TESSALOOM_SDL2_TARGET web)
include(${CMAKE_CURRENT_LIST_DIR}/sdl2-cache.cmake)
set(SDL2_DIR ${TESSALOOM_SDL2_PREFIX}/lib/cmake/SDL2 CACHE PATH "SDL2 for the web")
