# shellcheck shell=sh
# Debian's tools, whatever the environment has first (a python3 of pyenv's,
# an emsdk, a node or compiler of its own, flags for them): sourced by
# what builds a download or a library in one (scripts/release,
# scripts/lib/sdl2.sh), so that its bytes come from the packages BUILDINFO names.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
unset CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS EMSDK EM_CONFIG EMSDK_PYTHON EM_NODE_JS
