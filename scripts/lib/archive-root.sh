#!/bin/sh
# The Debian 11 (bullseye) root that the portable Linux archive is built
# in, so that its program and SDL2 ask for no glibc newer than 2.31. Made
# once into the cache (a base of scripts/lib/debian.sh with the compilers
# and the X11, Wayland and EGL headers, for amd64 and, by multiarch,
# arm64) and reused; the packages it holds are listed in its packages
# file, which BUILDINFO quotes.
# Usage: scripts/lib/archive-root.sh path           make it if need be; print it
#        scripts/lib/archive-root.sh revision       its suite and revision, for the
#                                            keys of what is built in it
#        scripts/lib/archive-root.sh versions       the compilers and C library in it
#        scripts/lib/archive-root.sh run COMMAND... run COMMAND in it, as root, in the
#                                            current folder, with this tree and
#                                            the cache at their own paths
# Needs root (mmdebstrap, chroot, mount). TESSALOOM_MIRROR names another
# Debian mirror.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
tessaloom_top=$here
# shellcheck source=scripts/lib/debian.sh
. "$here/scripts/lib/debian.sh"
cache=$tessaloom_cache
suite=$(debian_suite 11)
# Raise with any change to the packages or the making of the root.
revision=r5
top=$cache/archive-root-$suite-$revision
root=$top/root

# Built with: the compilers, CMake, Python and cmark (the build reads
# CHANGELOG.md with them), and SDL2's optional parts' headers (it loads
# their libraries at run time: nothing of them is linked).
packages="g++ cmake make pkg-config file binutils g++-aarch64-linux-gnu
  libwayland-bin python3 cmark"
for arch in amd64 arm64; do
  for package in libc6-dev libx11-dev libxext-dev libxrandr-dev libxcursor-dev \
      libxi-dev libxfixes-dev libxss-dev libxinerama-dev libwayland-dev \
      libxkbcommon-dev libegl-dev; do
    packages="$packages $package:$arch"
  done
done
# The GL headers serve both (the arm64 ones would bring arm64's Mesa).
packages="$packages wayland-protocols libgl-dev libgles-dev"

if [ "$(id -u)" -ne 0 ] && [ "${1:-}" != revision ]; then
  echo "$0: making and entering the Debian 11 build root needs root (mmdebstrap, chroot)" >&2
  exit 1
fi

# Runs a command in the root, in the current folder, with this tree and the
# cache bound at their own paths.
in_root() {
  root_binds="$here $cache" root_dir=$PWD root_run "$root" "$@"
}

make_root() {
  "$here/scripts/install-deps" distro >&2
  rm -f "$top/packages"
  log=$top/make.log
  echo "Making the Debian 11 build root in $root (a few minutes, once)..." >&2
  # The release as it last stood, without its later security updates: a
  # root that does not change, whose headers and C library are the same
  # interface as any Debian 11's.
  base_architectures=amd64,arm64 base_frozen=yes
  # shellcheck disable=SC2086
  root_from_base "$root" debian_base archive-root "$suite" $packages || exit 1
  # The root is what is kept, not its base.
  rm -f "$tessaloom_cache"/debian/archive-root-"$suite"-*.tar
  # The arm64 libraries' pkg-config files, for the cross build.
  cat >"$root/usr/local/bin/aarch64-linux-gnu-pkg-config" <<'EOF'
#!/bin/sh
PKG_CONFIG_LIBDIR=/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig exec pkg-config "$@"
EOF
  chmod 755 "$root/usr/local/bin/aarch64-linux-gnu-pkg-config"
  # bullseye has no libdecor, which draws the window's title bar where
  # the compositor does not (GNOME's). Its files come from the machine's
  # own Debian (12), unpacked, not installed: SDL takes its header and the
  # library's name, and loads it at run time where the system has it.
  rm -rf "$top/libdecor"
  mkdir -p "$top/libdecor"
  if ! (cd "$top/libdecor" && apt-get download libdecor-0-dev libdecor-0-0 \
      libdecor-0-dev:arm64 libdecor-0-0:arm64) >"$log" 2>&1; then
    tail -n 5 "$log" >&2
    echo "$0: could not download libdecor's packages from the machine's apt sources" >&2
    exit 1
  fi
  for deb in "$top"/libdecor/*.deb; do dpkg-deb -x "$deb" "$root"; done
  in_root dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' >"$top/packages.tmp"
  for deb in "$top"/libdecor/*.deb; do
    dpkg-deb -W --showformat='${Package}:${Architecture} ${Version} (unpacked from the machine'"'"'s own Debian)\n' "$deb"
  done >>"$top/packages.tmp"
  mv "$top/packages.tmp" "$top/packages"
}

ensure_root() {
  mkdir -p "$top"
  # One maker at a time; the others wait and reuse its root.
  exec 9>"$top.lock"
  flock 9
  [ -f "$top/packages" ] || make_root
  flock -u 9
}

case "${1:-}" in
  revision) echo "$suite-$revision" ;;
  path) ensure_root; echo "$root" ;;
  versions)
    ensure_root
    v() { sed -n "s/^$1 //p" "$top/packages"; }
    echo "Debian 11 root ($suite): g++-10 $(v g++-10:amd64), g++-10-aarch64-linux-gnu $(v g++-10-aarch64-linux-gnu:amd64), libc6-dev $(v libc6-dev:amd64), binutils $(v binutils:amd64), CMake $(v cmake:amd64), libx11-dev $(v libx11-dev:amd64), libwayland-dev $(v libwayland-dev:amd64), libxkbcommon-dev $(v libxkbcommon-dev:amd64), libegl-dev $(v libegl-dev:amd64), libdecor-0-dev $(v libdecor-0-dev:amd64)" ;;
  run) shift; [ $# -ge 1 ] || { echo "usage: $0 run COMMAND..." >&2; exit 2; }
    ensure_root; in_root "$@" ;;
  *) echo "usage: $0 path|revision|versions|run COMMAND..." >&2; exit 2 ;;
esac
