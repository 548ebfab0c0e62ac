# shellcheck shell=sh
# Sourced by the scripts that make something temporary, or need root.
#
# on_exit 'COMMANDS' runs COMMANDS once as the script ends, however it ends:
# normally or through `set -e` (the exit status stays), or on Ctrl-C,
# SIGTERM or SIGHUP, which then end the script with 128 + the signal's
# number, as a shell does. (Without this, dash runs no EXIT trap when a
# signal ends it, and an INT or TERM trap alone lets the script carry on.)
# First every process the script started and is still running is ended,
# those in process groups of their own too (timeout makes one, which Ctrl-C
# does not reach), so that nothing it started outlives it: found by their
# parents, and by the script's number, which each carries in its
# environment (a signal to the whole group ends a plain shell at once, and
# what it ran is then below no process of the script). A subshell,
# $(...) included, runs none of this, so make temporaries in the script
# itself.
#
# The shell takes a signal once its current command has ended: run_job
# COMMAND... runs a long command so that a signal is taken at once (the
# script waits for it in `wait`, which a signal interrupts); its standard
# input is /dev/null.
#
# as_root COMMAND... runs COMMAND as root: directly when root, else through
# sudo. need_root stops with a message when neither is possible, so a
# script can say so before it starts.

cleanup_commands=""
on_exit() {
  cleanup_commands=$1
}
TESSALOOM_OWNERS="${TESSALOOM_OWNERS:-} $$"
export TESSALOOM_OWNERS
# The running processes this script started: those carrying its number,
# and those below it or them by their parents in /proc; but for the one
# that lists them ($(...) here) and its own, which are below that one and
# carry no number (the commands here are given none).
descendants() {
  {
    TESSALOOM_OWNERS='' grep -s -h -E '^P?Pid:' /proc/[0-9]*/status
    TESSALOOM_OWNERS='' grep -l -s -z -E "^TESSALOOM_OWNERS=(.* )?$$( .*)?\$" /proc/[0-9]*/environ |
      TESSALOOM_OWNERS='' sed 's|^/proc/\([0-9]*\)/environ$|Owned: \1|'
  } | TESSALOOM_OWNERS='' awk -v top=$$ '
    /^Pid:/ { pid = $2 } /^PPid:/ { parent[pid] = $2 } /^Owned:/ { owned[$2] = 1 }
    END {
      while ((getline line < "/proc/self/status") > 0) {
        split(line, field)
        if (field[1] == "Pid:") self = field[2]
        if (field[1] == "PPid:") up = field[2]
      }
      lister = (up == top) ? self : up
      below[top] = 1
      for (pid in owned) if (pid in parent && pid != lister) below[pid] = 1
      do {
        more = 0
        for (pid in parent)
          if (!(pid in below) && pid != lister && (parent[pid] in below)) { below[pid] = 1; more = 1 }
      } while (more)
      for (pid in below) if (pid != top) print pid
    }'
}
# Each gets SIGTERM and a minute to clean up after itself (a check removes
# its roots); whatever still runs then is killed. The processes are those
# seen at first and any found later: one whose parent ended first is no
# longer below this script, but is still waited for.
end_descendants() {
  pids=$(descendants)
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null
  tries=0
  while [ $tries -lt 600 ]; do
    alive=""
    for pid in $pids $(descendants); do
      case "$alive " in *" $pid "*) continue ;; esac
      ! kill -0 "$pid" 2>/dev/null || alive="$alive $pid"
    done
    [ -n "$alive" ] || return 0
    pids=$alive
    tries=$((tries + 1))
    sleep 0.1
  done
  # shellcheck disable=SC2086
  kill -KILL $pids 2>/dev/null
}
cleanup_run() {
  set +e
  end_descendants
  cleanup_pending=$cleanup_commands
  cleanup_commands=""
  [ -z "$cleanup_pending" ] || eval "$cleanup_pending"
}
cleanup_on_signal() {
  trap '' HUP INT TERM
  trap - EXIT
  cleanup_run
  exit $((128 + $1))
}
cleanup_status=0
trap 'cleanup_status=$?; trap - EXIT; cleanup_run; exit $cleanup_status' EXIT
trap 'cleanup_on_signal 1' HUP
trap 'cleanup_on_signal 2' INT
trap 'cleanup_on_signal 15' TERM

run_job() {
  "$@" </dev/null &
  wait $!
}

need_root() {
  [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1 && return 0
  echo "$0 needs root, and there is no sudo here: run it as root" >&2
  exit 1
}
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    need_root
    sudo "$@"
  fi
}
