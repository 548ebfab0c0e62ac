#!/bin/sh
# Prints the tools whose output is in a download, one a line: what
# BUILDINFO records, and what must be the same for a release to be rebuilt
# to its published bytes. Each program as a release runs it, through
# Debian's PATH (scripts/lib/debian-tools.sh):
#   LABEL: PATH, VERSION, PACKAGE PACKAGE-VERSION
# the package being the one dpkg says installed the program's file (the
# path resolved through its links), or "not from a Debian package". A
# program that is missing stops it, naming the program, before it prints
# anything.
# Usage: scripts/lib/toolchain.sh SDL2-WINDOWS-PREFIX SDL2-WEB-PREFIX
# (the prefixes that scripts/lib/sdl2.sh prints).
set -eu
# shellcheck source=scripts/lib/debian-tools.sh
. "$(dirname "$0")/debian-tools.sh"
[ $# -eq 2 ] || { echo "usage: $0 SDL2-WINDOWS-PREFIX SDL2-WEB-PREFIX" >&2; exit 2; }
# A Debian package's version (the machine's own architecture's, where
# arm64's is installed beside it).
package() { dpkg-query -W -f='${Version}' "$1:$2" 2>/dev/null || dpkg-query -W -f='${Version}' "$1"; }
arch=$(dpkg --print-architecture)
# The package that installed a file, and its version; /usr/bin and /bin
# are one folder, which dpkg may know by either name.
owner() {
  for file in "$1" "$(echo "$1" | sed 's,^/usr/,/,')" "/usr$1"; do
    name=$(dpkg-query -S "$file" 2>/dev/null | grep -v '^diversion ' | head -n 1 | sed 's/: .*//') || true
    if [ -n "$name" ]; then
      echo "$name $(dpkg-query -W -f='${Version}' "$name")"
      return
    fi
  done
  echo "not from a Debian package"
}
# LABEL: the program's path, the first line of its version's output (the
# sed script tidies it), its package.
tool() { # label program version-option [sed-script]
  if ! path=$(command -v "$2"); then
    echo "$0: $2 is not installed, or not on PATH ($1): scripts/install-deps release installs it" >&2
    exit 1
  fi
  said=$("$path" "$3" 2>&1 | head -n 1 | sed "${4:-}")
  echo "$1: $path, $said, $(owner "$(readlink -f "$path")")"
}
for prefix in "$1" "$2"; do
  if [ ! -f "$prefix/source-version" ]; then
    echo "$0: $prefix is not an SDL2 built by scripts/lib/sdl2.sh" >&2
    exit 1
  fi
done
# Into a variable first, so that a missing program leaves nothing printed.
lines=$(
  tool gcc c++ --version
  tool "aarch64 gcc" aarch64-linux-gnu-g++ --version
  tool "MinGW-w64 gcc" x86_64-w64-mingw32-g++-posix --version
  echo "MinGW-w64 runtime: mingw-w64-x86-64-dev $(package mingw-w64-x86-64-dev all)"
  tool emscripten emcc --version 's/ ()$//'
  tool node node --version
  tool CMake cmake --version
  tool NSIS makensis -VERSION
  tool dpkg dpkg-deb --version
  tool Python python3 --version
  echo "SDL2 for Linux: libsdl2-dev $(package libsdl2-dev "$arch") ($arch), $(package libsdl2-dev arm64) (arm64)"
  echo "SDL2 for Windows: built from $(cat "$1/source-version")"
  echo "SDL2 for the web: built from $(cat "$2/source-version")"
)
echo "$lines"
