# Where scripts/sdl2 keeps the SDL2 builds of the platforms Debian has no
# SDL2 package for, as TESSALOOM_SDL2_CACHE, their version,
# TESSALOOM_SDL2_VERSION, and the revision of the way they are built,
# TESSALOOM_SDL2_RECIPE (the same rules and value as the script's).
if(DEFINED ENV{TESSALOOM_CACHE})
  set(TESSALOOM_SDL2_CACHE $ENV{TESSALOOM_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(TESSALOOM_SDL2_CACHE $ENV{XDG_CACHE_HOME}/tessaloom)
else()
  set(TESSALOOM_SDL2_CACHE $ENV{HOME}/.cache/tessaloom)
endif()
set(TESSALOOM_SDL2_RECIPE r2)
# The version of the machine's libsdl2-dev, which the Linux build uses.
execute_process(COMMAND dpkg-query -W -f=\${Version} libsdl2-dev
  OUTPUT_VARIABLE _version ERROR_QUIET)
string(REGEX REPLACE "^([0-9]+:)?([0-9.]+).*$" "\\2" TESSALOOM_SDL2_VERSION "${_version}")
if(NOT TESSALOOM_SDL2_VERSION)
  message(FATAL_ERROR "libsdl2-dev is not installed (scripts/install-deps run)")
endif()
