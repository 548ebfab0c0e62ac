# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers. The
# -posix ones: the -win32 thread model has no std::thread. SDL2 comes from
# scripts/lib/sdl2.sh windows, in its cache, or from TESSALOOM_SDL2_PREFIX; its
# prefix must be on the find root path, for CMAKE_PREFIX_PATH alone is
# ignored when packages are found in the root path only. Tests run under
# Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(TESSALOOM_SDL2_TARGET windows)
include(${CMAKE_CURRENT_LIST_DIR}/sdl2-cache.cmake)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TESSALOOM_SDL2_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TESSALOOM_WINE NAMES wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSALOOM_WINE})
