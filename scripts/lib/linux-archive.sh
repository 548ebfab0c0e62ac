#!/bin/sh
# Builds the portable Linux archive, tessaloom-<version>-linux-<arch>.tar.gz,
# for the desktop Linux systems that the Debian packages do not serve. The
# program and SDL2 are built in the Debian 11 root of scripts/lib/archive-root.sh,
# so they ask for glibc 2.31 at most, with libstdc++ and libgcc linked in;
# SDL2 (scripts/lib/sdl2.sh linux-<arch>) sits in lib/, found through the
# program's RPATH ($ORIGIN/lib), and loads X11, Wayland, EGL and GL at run
# time. The archive's one folder, tessaloom/, holds:
#   tessaloom                 the program
#   lib/libSDL2-2.0.so.0      SDL2
#   install-desktop-entry     adds it to this user's menu (--remove: takes it out)
#   README.txt, LICENSE.txt, LICENSE-SDL2.txt
#   share/                    the desktop entry, icons and metainfo
# Reproducible like the other downloads: every time SOURCE_DATE_EPOCH (the
# commit's time without it), entries sorted, owner 0/0, gzip -n.
# Usage: scripts/lib/linux-archive.sh x86_64|aarch64 BUILD-DIR OUT-DIR [--local-build]
# BUILD-DIR must be inside this tree (the root sees the tree alone); the
# archive's path is printed. Needs root (the build root).
set -eu
cd "$(dirname "$0")/../.."
here=$(pwd)
usage() { echo "usage: $0 x86_64|aarch64 BUILD-DIR OUT-DIR [--local-build]" >&2; exit 2; }
[ $# -ge 3 ] || usage
arch=$1
mkdir -p "$2" "$3"
build=$(cd "$2" && pwd)
out=$(cd "$3" && pwd)
local_build=OFF
case "${4:-}" in "") ;; --local-build) local_build=ON ;; *) usage ;; esac
case "$arch" in
  x86_64) toolchain="" strip=strip ;;
  aarch64)
    toolchain=-DCMAKE_TOOLCHAIN_FILE=$here/cmake/aarch64-linux-gnu.cmake
    strip=aarch64-linux-gnu-strip ;;
  *) usage ;;
esac
case "$build/" in
  "$here"/*) ;;
  *) echo "$0: the build folder must be inside $here" >&2; exit 1 ;;
esac
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
umask 022

in_root="scripts/lib/archive-root.sh run"
sdl2=$(scripts/lib/sdl2.sh "linux-$arch")
log=$build/build.log
: >"$log"
quietly() {
  "$@" >>"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    echo "$0: failed: $* (the whole output: $log)" >&2
    exit 1
  }
}
rm -rf "$build/cmake" "$build/stage" "$build/archive"
# The program: libstdc++ and libgcc linked in, SDL2 beside it in lib/.
quietly $in_root cmake -S "$here" -B "$build/cmake" $toolchain -DCMAKE_BUILD_TYPE=Release \
  -DTESSALOOM_TESTS=OFF -DTESSALOOM_BENCH=OFF -DTESSALOOM_WERROR=ON \
  -DTESSALOOM_LOCAL_BUILD=$local_build -DSDL2_DIR="$sdl2/lib/cmake/SDL2" \
  -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -static-libgcc -Wl,--as-needed" \
  -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON '-DCMAKE_INSTALL_RPATH=$ORIGIN/lib'
quietly $in_root cmake --build "$build/cmake" --parallel "$(nproc)"
quietly $in_root cmake --install "$build/cmake" --prefix "$build/stage" --strip

version=$(sed -n 's/^TESSALOOM_VERSION:[A-Z]*=//p; s/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/cmake/CMakeCache.txt" | head -n 1)
[ "$local_build" = OFF ] || version=$version+local
app_id=$(sed -n 's/^TESSALOOM_APP_ID:[A-Z]*=//p' "$build/cmake/CMakeCache.txt")
sdl2_version=$(sed 's/^libsdl2 //' "$sdl2/source-version")
folder=$build/archive/tessaloom
mkdir -p "$folder/lib" "$folder/share/applications" "$folder/share/metainfo"
cp "$build/stage/bin/tessaloom" "$folder/tessaloom"
cp -L "$sdl2/lib/libSDL2-2.0.so.0" "$folder/lib/libSDL2-2.0.so.0"
quietly $in_root $strip --strip-unneeded "$folder/lib/libSDL2-2.0.so.0"
cp data/linux/install-desktop-entry "$folder/"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SDL2_VERSION@/$sdl2_version/" \
  data/linux/README.txt >"$folder/README.txt"
cp LICENSE "$folder/LICENSE.txt"
cp "$sdl2/share/licenses/SDL2/LICENSE.txt" "$folder/LICENSE-SDL2.txt"
cp "$build/stage/share/applications/$app_id.desktop" "$folder/share/applications/"
cp "$build/stage/share/metainfo/$app_id.metainfo.xml" "$folder/share/metainfo/"
(cd "$build/stage/share" && find icons -name "$app_id.png") | while read -r icon; do
  mkdir -p "$folder/share/${icon%/*}"
  cp "$build/stage/share/$icon" "$folder/share/$icon"
done
find "$folder" -type d -exec chmod 755 {} +
find "$folder" -type f -exec chmod 644 {} +
chmod 755 "$folder/tessaloom" "$folder/install-desktop-entry"

name=tessaloom-$version-linux-$arch.tar.gz
(cd "$build/archive" && tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
  --numeric-owner --format=gnu -cf - tessaloom) | gzip -9n >"$out/$name.tmp"
mv "$out/$name.tmp" "$out/$name"
echo "$out/$name"
