#!/bin/sh
# Builds SDL2 for a platform the distribution has no SDL2 package for, from
# its own source package: the version of the machine's libsdl2-dev, which
# the Linux build uses (2.26.5+dfsg-1 on Debian 12). Installs into a cache
# outside the source tree, keyed by that full version (so a security update
# of the source rebuilds it) and by the revision of this recipe; prints the
# prefix; reused when present. Built without its build path or a link time
# in it, so that every machine makes the same library. The prefix's
# source-version file names the source package it was built from, and its
# include/SDL2/SDL_config.h is how the build was configured (what
# scripts/proofs/rebuild-check compares with a cold build's).
# Usage: scripts/lib/sdl2.sh [--prefix] windows|web|linux-x86_64|linux-aarch64
# The linux targets are the portable archive's SDL2, configured and built
# inside the Debian 11 root of scripts/lib/archive-root.sh (glibc 2.31), with every
# part of the system it reaches loaded at run time.
#   --prefix  prints the prefix only, whether it is built or not (the one
#             place that names it: cmake/sdl2-cache.cmake asks here).
# The source comes through a private apt configuration of deb-src entries
# copied from the machine's own deb entries, so the system's apt is left
# untouched and apt checks the archive's signatures as usual.
#
# Builds of the same prefix take turns (a lock beside it); each builds in a
# fresh work folder of its own, and the finished prefix is renamed into
# place, so a prefix that is there is whole, and no build sees another's
# configure results.
set -eu
usage() { echo "usage: $0 [--prefix] windows|web|linux-x86_64|linux-aarch64" >&2; exit 2; }
print_only=no
if [ "${1:-}" = --prefix ]; then
  print_only=yes
  shift
fi
[ $# -eq 1 ] || usage
target=$1
case "$target" in windows | web | linux-x86_64 | linux-aarch64) ;; *) usage ;; esac
# The full Debian version (epoch, upstream version and revision), and the
# upstream version alone.
# (With arm64's beside the machine's own, the first one, the machine's.)
full=$(dpkg-query -W -f='${source:Version}\n' libsdl2-dev 2>/dev/null | head -n 1 || true)
if [ -z "$full" ]; then
  echo "$0: libsdl2-dev is not installed (scripts/install-deps run)" >&2
  exit 1
fi
version=$(echo "$full" | sed 's/^[0-9]*://; s/[+~-].*//')
key=$(echo "$full" | tr ':' '_')
# Raise with any change to how SDL2 is built or to the prefix's layout.
recipe=r3
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/lib/debian-tools.sh
. "$here/scripts/lib/debian-tools.sh"
# The archive's SDL2: X11, Wayland (with libdecor where the system has
# it), EGL and GL all loaded at run time, so a system without one is told
# so by SDL instead of failing to load the program; no audio (the program
# has none); no KMSDRM (a console has no desktop to start it from). No
# RPATH at all: the one CMake sets while building, blanked at install, left
# its length (the cache's path's) in the library.
# Raise with any change to these options.
linux_archive_recipe=l2
linux_archive_sdl2_options() {
  options="-DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_AUDIO=OFF -DSDL_KMSDRM=OFF
    -DSDL_X11=ON -DSDL_X11_SHARED=ON -DSDL_WAYLAND=ON -DSDL_WAYLAND_SHARED=ON
    -DSDL_WAYLAND_LIBDECOR=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON -DSDL_RPATH=OFF
    -DCMAKE_SKIP_RPATH=ON"
  if [ "$1" = linux-aarch64 ]; then
    options="$options -DCMAKE_TOOLCHAIN_FILE=$here/cmake/aarch64-linux-gnu.cmake"
  fi
  echo "$options"
}
# Where the build's commands run: here, or in the archive's root, which
# sees this tree and the cache at their own paths.
in_root=""
case "$target" in
  linux-*)
    in_root="$here/scripts/lib/archive-root.sh run"
    recipe=$recipe-$linux_archive_recipe-$("$here/scripts/lib/archive-root.sh" revision) ;;
esac
# shellcheck source=scripts/lib/cache.sh
. "$here/scripts/lib/cache.sh"
cache=$tessaloom_cache
prefix=$cache/sdl2-$key-$target-$recipe
if [ $print_only = yes ] || [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$prefix.lock"
if ! flock -n 9; then
  echo "Waiting for another build of SDL2 for $target in $cache..." >&2
  flock 9
fi
if [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi
work=$(mktemp -d "$cache/work-sdl2-$key-$target-$recipe.XXXXXX")
# shellcheck source=scripts/lib/cleanup.sh
. "$here/scripts/lib/cleanup.sh"
on_exit 'rm -rf "$work"'

# Fetches the source package of SDL2 $full into $work/src; sets tree to its
# unpacked folder.
fetch_source() {
  mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/apt/parts" "$work/src"
  # deb-src entries for every deb entry the machine has.
  sources=$work/apt/sources
  : >"$sources.sources"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >>"$sources.sources" && echo >>"$sources.sources"
  done
  # One-line entries, in sources.list or in a .list file beside it (as
  # mmdebstrap writes them).
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    grep -E '^deb ' | sed 's/^deb /deb-src /' >"$sources.list" || true
  cp "$sources.sources" "$work/apt/parts/tessaloom.sources"
  [ -f "$sources.list" ] || : >"$sources.list"
  echo "Fetching the source package of SDL2 $full..." >&2
  apt_private update >&2
  (cd "$work/src" && apt_private source "libsdl2=$full" >&2)
  tree=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "libsdl2-$version*" | head -n 1)
  if [ -z "$tree" ]; then
    echo "The source package of SDL2 is not version $version:" "$(ls "$work/src")" >&2
    exit 1
  fi
}
apt_private() {
  apt-get -q -o Dir::Etc::SourceList="$sources.list" \
    -o Dir::Etc::SourceParts="$work/apt/parts" \
    -o Dir::State::Lists="$work/apt/lists" \
    -o Dir::Cache="$work/apt" -o Dir::State::Status=/var/lib/dpkg/status \
    -o APT::Sandbox::User=root -o Debug::NoLocking=1 "$@"
}

# Configures and builds the source in $tree for $target, and installs it
# for $prefix into the folder $1 (as DESTDIR: $1$prefix).
build_sdl2() {
  case "$target" in
    windows)
      configure="cmake -DCMAKE_TOOLCHAIN_FILE=$here/cmake/mingw-w64-x86_64.cmake -DSDL_SHARED=ON -DSDL_STATIC=OFF
        -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp" ;;
    web)
      # Debian's emscripten takes its JavaScript tools from Debian's modules.
      export NODE_PATH=/usr/share/nodejs
      configure="emcmake cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON" ;;
    linux-*)
      configure="$in_root cmake $(linux_archive_sdl2_options "$target")" ;;
  esac
  echo "Building SDL2 $version for $target (a few minutes, once)..." >&2
  # SDL's messages name their source files: by their path in the source tree.
  $configure -S "$tree" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$tree/=" \
    -DSDL_TEST=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >&2
  $in_root cmake --build "$work/build" --parallel "$(nproc)" >&2
  $in_root env DESTDIR="$1" cmake --install "$work/build" >&2
}

fetch_source
build_sdl2 "$work/stage"
echo "libsdl2 $full" >"$work/stage$prefix/source-version"
# What the earlier releases' scripts took as a whole build, for
# scripts/proofs/upgrade-check, which lends them this one.
touch "$work/stage$prefix/.complete"
mv -T "$work/stage$prefix" "$prefix"
echo "$prefix"
