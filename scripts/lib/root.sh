# Fresh minimal roots of a Debian release (debootstrap's minbase), for the
# checks that build or install in one: .ci/distro-check and
# .ci/release-check. Sourced, after the caller has set:
#   work    its own folder: the root is $work/root (these set root)
#   suite   the release's codename
#   mirror  the Debian mirror
#   cache   where downloaded packages are kept: debootstrap's in
#           $cache/debootstrap/$suite, apt's in $cache/apt/$name
#   name    the check's name, which keeps its apt packages apart
#   log     the file debootstrap's output goes to
#   top     the source tree (make_root copies its tracked files to /src)
# and optionally bootstrap_timeout, the seconds debootstrap may take
# (none by default).

# A root's mounts live in a mount namespace of their own (unshare), so they
# end with the command; nothing is removed while anything is still mounted.
remove_root() {
  [ -d "$1" ] || return 0
  if grep -q " $1/" /proc/mounts; then
    echo "$0: $1 still has mounts; left in place" >&2
    return 1
  fi
  rm -rf "$1"
}

# A fresh minimal root of the release, with its updates and security
# suites where it has them.
bootstrap_root() {
  root=$work/root
  remove_root "$root"
  # (A timeout of 0 is none.)
  if ! timeout "${bootstrap_timeout:-0}" debootstrap --variant=minbase \
      --cache-dir="$cache/debootstrap/$suite" "$suite" "$root" "$mirror" >>"$log" 2>&1; then
    tail -n 5 "$log"
    echo "$0: could not bootstrap $suite from $mirror: is the release still on the mirror?" >&2
    exit 1
  fi
  {
    echo "deb $mirror $suite main"
    case "$suite" in
      sid | unstable | testing | forky) ;;
      *)
        echo "deb $mirror $suite-updates main"
        echo "deb ${mirror%/debian}/debian-security $suite-security main" ;;
    esac
  } >"$root/etc/apt/sources.list"
  case "$suite" in
    sid | unstable | testing | forky)
      # Where the mirror is a copy that is not renewed, these suites'
      # Release files are past the date they give as their limit.
      # Signatures are still checked.
      echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99distro-check" ;;
  esac
}

# A fresh root with the tree's tracked files in /src.
make_root() {
  bootstrap_root
  mkdir -p "$root/src"
  (cd "$top" && git ls-files -z | tar --null -T - -cf -) | tar -C "$root/src" -xf -
}

# Runs a command in the root as root, with a clean environment, the host's
# /dev, a proc and sys of its own, an empty /tmp, and the package cache.
# In a PID namespace of its own: whatever is left in the root when the
# command ends (or unshare is killed) ends with it. The checks' timeouts
# stay in the foreground, so Ctrl-C reaches what they run.
in_root() {
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  unshare --mount --propagation private --pid --fork --kill-child sh -c '
    root=$1 cache=$2; shift 2
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    mount --bind "$cache" "$root/var/cache/apt/archives"
    exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      DEBIAN_FRONTEND=noninteractive "$@"
  ' in_root "$root" "$cache/apt/$name" "$@"
}
