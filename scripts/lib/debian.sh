# shellcheck shell=sh
# Debian releases and throwaway roots of them, for the checks that build or
# install in one (the release proofs in scripts/proofs/ and .ci/package-check)
# and for the archive's build root (scripts/lib/archive-root.sh). Sourced.
#
# A root starts from a base: a minimal root of the release made once with
# mmdebstrap (apt's own downloads, dpkg without its syncs) into a tarball
# in the cache, and made again only when the release's archive, the
# packages asked for or this recipe change. Each check unpacks a base of
# its own and removes it afterwards. Everything run in a root is in a PID
# namespace of its own, so nothing started there outlives the command.
# Needs root. TESSALOOM_MIRROR names another Debian mirror; TESSALOOM_CACHE
# another cache folder (scripts/lib/cache.sh). Sourced from the top of the
# tree, or with tessaloom_top naming it.

# shellcheck source=scripts/lib/cache.sh
. "${tessaloom_top:-.}/scripts/lib/cache.sh"
debian_mirror=${TESSALOOM_MIRROR:-http://deb.debian.org/debian}

# The releases by number, and the suites that move from day to day (no
# -updates or -security suites, and a Release file that may be past its
# date on a mirror that is not renewed).
debian_releases="11:bullseye 12:bookworm 13:trixie"
debian_rolling="forky testing unstable sid"

# The codename of a release given by number or by name; fails on anything
# else.
debian_suite() { # release
  for debian_pair in $debian_releases; do
    [ "$1" = "${debian_pair%%:*}" ] && { echo "${debian_pair#*:}"; return 0; }
  done
  case "$1" in *[!a-z]* | "") return 1 ;; esac
  echo "$1"
}
debian_is_rolling() { # suite
  case " $debian_rolling " in *" $1 "*) return 0 ;; esac
  return 1
}

# The packages a check's root holds before the check: what a desktop has
# (X11's and Wayland's client libraries, Mesa), with the servers the
# checks run (Xvfb, weston) and the tools that look at them. No SDL2.
# shellcheck disable=SC2034
debian_desktop_packages="xvfb weston x11-utils x11-apps xkb-data libgl1-mesa-dri libgl1
  libegl1 libegl-mesa0 libx11-6 libxext6 libxcursor1 libxi6 libxrandr2 libxfixes3
  libxrender1 libxss1 libxinerama1 libwayland-client0 libwayland-cursor0
  libwayland-egl1 libxkbcommon0"
# And libdecor with its plugin that draws title bars, where the release has it.
# shellcheck disable=SC2034
debian_desktop_optional="libdecor-0-0 libdecor-0-plugin-1-cairo"

# A base of one of the sets above: minbase (nothing more) or desktop.
debian_base_of() { # minbase|desktop suite
  # shellcheck disable=SC2086
  case "$1" in
    desktop) base_optional=$debian_desktop_optional debian_base desktop "$2" $debian_desktop_packages ;;
    minbase) base_optional="" debian_base minbase "$2" ;;
    *) echo "debian_base_of: no set $1" >&2; return 2 ;;
  esac
}

# The apt sources of a suite: main, with its updates and security suites
# where it has them; "frozen" gives main alone, the release as it last
# stood.
debian_sources() { # suite [frozen]
  echo "deb $debian_mirror $1 main"
  if [ "${2:-}" != frozen ] && ! debian_is_rolling "$1"; then
    echo "deb $debian_mirror $1-updates main"
    echo "deb ${debian_mirror%/debian}/debian-security $1-security main"
  fi
}

# Prints the path of a base tarball of SUITE with PACKAGES (none: the
# minimal root) installed, making it first unless the cache has one made
# from the same sources' index files, packages and recipe. NAME tells the
# bases apart in the cache. Set base_architectures (as amd64,arm64),
# base_frozen=yes, and base_optional (packages installed where the suite
# has them) where wanted. Bases of one name take turns.
# Raise with any change to the way a base is made.
debian_base_recipe=b1
debian_base() ( # name suite packages...
  base_name=$1 base_suite=$2
  shift 2
  base_dir=$tessaloom_cache/debian
  mkdir -p "$base_dir" || exit 1
  base_work=$(mktemp -d "$base_dir/.base.XXXXXX") || exit 1
  # (A subshell: its clean-up is its own, however it ends.)
  trap 'rm -rf "$base_work" "${base_tarball:-$base_work}.tmp"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  base_frozen_arg=""
  [ "${base_frozen:-no}" = yes ] && base_frozen_arg=frozen
  debian_sources "$base_suite" $base_frozen_arg >"$base_work/sources.list"
  # The index files that name every package's version: while they stand,
  # a base made again would hold the same packages.
  { echo "$debian_base_recipe ${base_architectures:-native} $* optional: ${base_optional:-}"
    mmdebstrap --version
    cat "$base_work/sources.list"
    while read -r _ uri suite _; do
      /usr/lib/apt/apt-helper download-file "$uri/dists/$suite/InRelease" "$base_work/InRelease" \
        >/dev/null 2>&1 || { echo "$0: could not reach $uri/dists/$suite/InRelease" >&2; exit 1; }
      sed -n '/^Date:/p; /^-----BEGIN PGP SIGNATURE/q' "$base_work/InRelease"
      sha256sum <"$base_work/InRelease"
    done <"$base_work/sources.list"
  } >"$base_work/key"
  base_key=$(sha256sum <"$base_work/key" | cut -c1-16)
  base_tarball=$base_dir/$base_name-$base_suite-$base_key.tar
  exec 9>"$base_dir/$base_name-$base_suite.lock" || exit 1
  flock 9 || exit 1
  if [ ! -f "$base_tarball" ]; then
    echo "== a base of $base_suite ($base_name): making it, from $(date +%T)" >&2
    base_include=$(echo "$@" | tr ' ' ',')
    echo 'Acquire::Retries "3";' >"$base_work/apt.conf"
    if debian_is_rolling "$base_suite"; then
      echo 'Acquire::Check-Valid-Until "false";' >>"$base_work/apt.conf"
    fi
    # The optional packages, where the suite has every one of them.
    cat >"$base_work/optional" <<EOF
for package in ${base_optional:-}; do
  chroot "\$1" apt-cache show "\$package" >/dev/null 2>&1 || exit 0
done
chroot "\$1" apt-get install -y -q --no-install-recommends ${base_optional:-}
EOF
    # dpkg's unsafe I/O stays on in the roots made from it: they are
    # thrown away, so a crash needs no file synced to disk. Its mounts and
    # processes in namespaces of their own, so that they end with it, and
    # its temporary folder in ours.
    if ! TMPDIR=$base_work unshare --mount --propagation private --pid --fork --kill-child \
        mmdebstrap --mode=root --variant=minbase --format=tar \
          --dpkgopt=force-unsafe-io --aptopt="$base_work/apt.conf" \
          ${base_optional:+--customize-hook="sh $base_work/optional \"\$1\""} \
          ${base_architectures:+--architectures="$base_architectures"} \
          ${base_include:+--include="$base_include"} \
          "$base_suite" "$base_tarball.tmp" "$base_work/sources.list" >"$base_work/log" 2>&1; then
      tail -n 20 "$base_work/log" >&2
      echo "$0: could not make a base of $base_suite from $debian_mirror" >&2
      exit 1
    fi
    mv "$base_tarball.tmp" "$base_tarball" || exit 1
    # The older bases of this name and suite are of an earlier archive; those
    # of the last two hours may still be unpacked by a check of this run.
    find "$base_dir" -maxdepth 1 -name "$base_name-$base_suite-*.tar" ! -path "$base_tarball" \
      -mmin +120 -delete
    echo "== a base of $base_suite ($base_name): made, at $(date +%T)" >&2
  fi
  echo "$base_tarball"
)

# Makes DIR a new root from the base that COMMAND (debian_base_of or
# debian_base, with its arguments) names. The base is made as a job, so
# that a signal to the caller is taken at once, not after mmdebstrap.
root_from_base() { # dir command...
  from_base_dir=$1
  shift
  mkdir -p "$(dirname "$from_base_dir")" || return 1
  "$@" >"$from_base_dir.base" </dev/null &
  wait $! || { rm -f "$from_base_dir.base"; return 1; }
  root_new "$from_base_dir" "$(cat "$from_base_dir.base")" || { rm -f "$from_base_dir.base"; return 1; }
  rm -f "$from_base_dir.base"
}

# Unpacks a base into DIR, a new root.
root_new() { # dir tarball
  root_remove "$1" || return 1
  mkdir -p "$1"
  tar -C "$1" --numeric-owner -xpf "$2"
}

# Removes a root, but never while anything is still mounted in it.
root_remove() { # dir
  [ -d "$1" ] || return 0
  if grep -q " $1/" /proc/mounts; then
    echo "$0: $1 still has mounts; left in place" >&2
    return 1
  fi
  rm -rf "$1"
}

# Runs COMMAND in ROOT as root, with a clean environment, the host's /dev,
# a proc and sys of its own, an empty /tmp, and the folders root_binds
# names bound at their own paths; root_apt_cache, if set, is apt's package
# cache there; the command starts in root_dir where the root has it (else
# in /), with SOURCE_DATE_EPOCH where it is set. In mount and PID
# namespaces of their own: the mounts end with the command, and so does
# whatever it started, however it ends (unshare --kill-child). The
# namespace's first process is a shell that waits for the command: some
# programs cannot be that process (Debian testing's timeout ends at once
# there, with status 125). From inside another root "/" is no mount point
# and cannot be made private, so the root is bound onto itself and made
# private first.
root_run() { # root command...
  run_root=$1
  shift
  cp /etc/resolv.conf "$run_root/etc/resolv.conf"
  unshare --mount --propagation unchanged --pid --fork --kill-child sh -c '
    root=$1 binds=$2 apt_cache=$3 dir=$4; shift 4
    mount --make-rprivate / 2>/dev/null || true
    mount --bind "$root" "$root" && mount --make-rprivate "$root" || exit 1
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    for bind in $binds; do
      mkdir -p "$root$bind"
      mount --bind "$bind" "$root$bind"
    done
    [ -z "$apt_cache" ] || mount --bind "$apt_cache" "$root/var/cache/apt/archives"
    exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      DEBIAN_FRONTEND=noninteractive ${SOURCE_DATE_EPOCH:+"SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"} \
      sh -c "cd \"\$0\" 2>/dev/null || cd /; \"\$@\"" "$dir" "$@"
  ' root_run "$run_root" "${root_binds:-}" "${root_apt_cache:-}" "${root_dir:-/}" "$@"
}
