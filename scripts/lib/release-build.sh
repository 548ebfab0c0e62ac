#!/bin/sh
# Builds every download of a release from this tree's commit into OUT, and
# prints the folder: the Debian packages for amd64 and arm64, the Windows
# zip and installer, the web page's zip, the portable Linux archives for
# x86-64 and 64-bit ARM, SHA256SUMS, RELEASE-NOTES.md (this version's
# section of CHANGELOG.md) and BUILDINFO (the commit and the tools that
# built it). No tests and no proofs: scripts/release runs the proofs on
# what this builds before it writes dist/, and the stranger's rebuild runs
# this alone. Warnings are errors. Reuses the SDL2 builds of scripts/lib/sdl2.sh.
#
# Runs Debian's tools, the ones scripts/install-deps release installs,
# whatever PATH has first (scripts/lib/debian-tools.sh); BUILDINFO names
# each tool, its path and its package.
#
# Reproducible: two runs from the same commit, with the toolchain that
# BUILDINFO lists, give the same bytes, whatever the path of the tree or the
# time. Every file's time is SOURCE_DATE_EPOCH, the time of the commit. The
# umask, time zone and locale are set below, first thing: the .deb's ar
# container takes its members' modes from the umask.
#
# --local builds the tree as it is, uncommitted changes included: every
# download is named <version>+local, and the notes and BUILDINFO say so.
#
# Needs root: the Linux archives are built in a Debian 11 root
# (scripts/lib/archive-root.sh: mmdebstrap, chroot).
# Usage: scripts/lib/release-build.sh [--local] OUT
set -eu
local_build=OFF
if [ "${1:-}" = --local ]; then
  local_build=ON
  shift
fi
[ $# -eq 1 ] || { echo "usage: $0 [--local] OUT" >&2; exit 2; }
dist=$(realpath -m "$1")
# OUT is emptied first: only a folder this made before, or a new one.
if [ -e "$dist" ] && [ ! -f "$dist/SHA256SUMS" ]; then
  echo "$0: $dist is there and holds no earlier release build: give a new folder" >&2
  exit 1
fi
cd "$(dirname "$0")/../.."
. scripts/lib/cleanup.sh
umask 022
export TZ=UTC LC_ALL=C.UTF-8
unset LANGUAGE
. scripts/lib/debian-tools.sh
# The Linux archives' build root needs root and mmdebstrap: said before
# anything is installed or built.
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: the Linux archives are built in a Debian 11 root (mmdebstrap, chroot), which needs root: run it as root" >&2
  exit 1
fi
scripts/install-deps release
scripts/install-deps distro
if ! commit=$(git rev-parse --verify HEAD 2>/dev/null); then
  echo "$0: not a git checkout: a release is built from a commit" >&2
  exit 1
fi
if [ "$local_build" = OFF ] && [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
  echo "$0: the tree has uncommitted changes, so the release would not be commit $commit" >&2
  exit 1
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
sdl2_windows=$(scripts/lib/sdl2.sh windows)
sdl2_web=$(scripts/lib/sdl2.sh web)
# The tools, for BUILDINFO: first, since a missing one stops the release.
toolchain=$(scripts/lib/toolchain.sh "$sdl2_windows" "$sdl2_web")

release=$(python3 scripts/lib/changelog.py version)
if [ "$local_build" = ON ]; then version=$release+local; else version=$release; fi
here=$(pwd)
build=$here/build/release-build
rm -rf "$build" "$dist"
mkdir -p "$build" "$dist"
# A build that did not finish leaves no OUT (the logs stay in $build).
on_exit '[ -f "$dist/SHA256SUMS" ] || rm -rf "$dist"'

# Runs a step with its output in a log, shown only when it fails.
quietly() {
  log=$build/$1.log
  shift
  "$@" >"$log" 2>&1 || {
    echo "$0: failed: $*" >&2
    tail -n 40 "$log" >&2
    exit 1
  }
}
build() {
  name=$1
  shift
  quietly "$name-configure" cmake -S . -B "$build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DTESSALOOM_TESTS=OFF -DTESSALOOM_BENCH=OFF -DTESSALOOM_WERROR=ON \
    -DTESSALOOM_LOCAL_BUILD=$local_build "$@"
  quietly "$name-build" cmake --build "$build/$name" --parallel "$(nproc)"
}
made() {
  echo "made $1 ($(wc -c <"$dist/$1") bytes): $2"
}
# A zip of CPack's or the install's folder, normalised.
zip_folder() {
  python3 scripts/lib/zip-normalised.py "$1" "$dist/$2"
}

build amd64
quietly amd64-cpack cpack -G DEB --config "$build/amd64/CPackConfig.cmake" -B "$build/amd64/out"
cp "$build/amd64/out/tessaloom_${version}_amd64.deb" "$dist/"
made "tessaloom_${version}_amd64.deb" "Debian package, Linux x86-64"

build arm64 -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64-linux-gnu.cmake"
quietly arm64-cpack cpack -G DEB --config "$build/arm64/CPackConfig.cmake" -B "$build/arm64/out"
cp "$build/arm64/out/tessaloom_${version}_arm64.deb" "$dist/"
made "tessaloom_${version}_arm64.deb" "Debian package, Linux 64-bit ARM"

build windows -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake"
quietly windows-cpack cpack -G "ZIP;NSIS" --config "$build/windows/CPackConfig.cmake" -B "$build/windows/out"
name=tessaloom-$version-win64
mkdir "$build/windows/unpacked"
(cd "$build/windows/unpacked" && cmake -E tar xf "$build/windows/out/$name.zip")
zip_folder "$build/windows/unpacked/$name" "$name.zip"
made "$name.zip" "Windows x86-64, to unpack and run"
cp "$build/windows/out/$name-setup.exe" "$dist/"
made "$name-setup.exe" "Windows x86-64 installer"

NODE_PATH=/usr/share/nodejs build web -DCMAKE_TOOLCHAIN_FILE="$here/cmake/emscripten.cmake"
name=tessaloom-$version-web
quietly web-install cmake --install "$build/web" --prefix "$build/web/stage/$name"
zip_folder "$build/web/stage/$name" "$name.zip"
made "$name.zip" "the web page, for any static web server"

# The portable Linux archives, for the desktop Linux systems the packages
# do not serve: the program and SDL2 built in the Debian 11 root.
linux_archive() { # arch description
  flag=""
  [ "$local_build" = OFF ] || flag=--local-build
  quietly "archive-$1" scripts/lib/linux-archive.sh "$1" "$build/archive-$1" "$dist" $flag
  made "tessaloom-$version-linux-$1.tar.gz" "$2"
}
linux_archive x86_64 "Linux x86-64, any desktop Linux with glibc 2.31 or newer, to unpack and run"
linux_archive aarch64 "Linux 64-bit ARM, the same"

# This version's section of the changelog, under a title of its own.
if [ "$local_build" = ON ]; then
  python3 scripts/lib/changelog.py notes --local >"$dist/RELEASE-NOTES.md"
else
  python3 scripts/lib/changelog.py notes >"$dist/RELEASE-NOTES.md"
fi
made RELEASE-NOTES.md "this version's changes"

# What built it: the commit and every tool whose output is in a download.
{
  echo "Tessaloom $version"
  if [ "$local_build" = ON ]; then
    echo "commit: $commit, with uncommitted changes (a local build)"
  else
    echo "commit: $commit"
  fi
  echo "SOURCE_DATE_EPOCH: $SOURCE_DATE_EPOCH"
  echo "$toolchain"
} >"$dist/BUILDINFO"
# The Linux archives': the root they were built in, their SDL2, and what
# packed them.
{
  echo "Linux archives: built in the $(scripts/lib/archive-root.sh versions)"
  echo "SDL2 for the Linux archives: built from $(cat "$(scripts/lib/sdl2.sh linux-x86_64)/source-version") in that root"
  echo "tar: $(tar --version | head -n 1), gzip: $(gzip --version | head -n 1)"
} >>"$dist/BUILDINFO"
made BUILDINFO "the commit and the tools that built it"

(cd "$dist" && LC_ALL=C sha256sum -- * >SHA256SUMS.tmp && mv SHA256SUMS.tmp SHA256SUMS)
made SHA256SUMS "check the downloads with: sha256sum -c --ignore-missing SHA256SUMS"
echo "$dist"
