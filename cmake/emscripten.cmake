# Building the page with Debian's emscripten. SDL2 comes from
# scripts/sdl2 web, in the same cache; it is named by SDL2_DIR, since a
# prefix path would find emscripten's own stub config first.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/sdl2-cache.cmake)
set(SDL2_DIR ${TESSALOOM_SDL2_CACHE}/sdl2-${TESSALOOM_SDL2_VERSION}-web-${TESSALOOM_SDL2_RECIPE}/lib/cmake/SDL2 CACHE PATH "SDL2 for the web")
