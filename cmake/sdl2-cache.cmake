# Where scripts/sdl2 keeps the SDL2 builds of the platforms Debian has no
# SDL2 package for, as TESSALOOM_SDL2_CACHE (the same rule as the script's).
if(DEFINED ENV{TESSALOOM_CACHE})
  set(TESSALOOM_SDL2_CACHE $ENV{TESSALOOM_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(TESSALOOM_SDL2_CACHE $ENV{XDG_CACHE_HOME}/tessaloom)
else()
  set(TESSALOOM_SDL2_CACHE $ENV{HOME}/.cache/tessaloom)
endif()
set(TESSALOOM_SDL2_VERSION 2.26.5)
