# Sourced by the scripts that make something temporary, or need root.
#
# on_exit 'COMMANDS' runs COMMANDS once as the script ends, however it ends:
# normally or through `set -e` (the exit status stays), or on Ctrl-C,
# SIGTERM or SIGHUP, which then end the script with 128 + the signal's
# number, as a shell does. (Without this, dash runs no EXIT trap when a
# signal ends it, and an INT or TERM trap alone lets the script carry on.)
# The shell takes a signal once its current command has ended; Ctrl-C ends
# that command too. A subshell, $(...) included, runs none of this, so make
# temporaries in the script itself.
#
# as_root COMMAND... runs COMMAND as root: directly when root, else through
# sudo. need_root stops with a message when neither is possible, so a
# script can say so before it starts.

cleanup_commands=""
on_exit() {
  cleanup_commands=$1
}
cleanup_run() {
  set +e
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
trap 'cleanup_status=$?; trap - EXIT; cleanup_run; exit $cleanup_status' EXIT
trap 'cleanup_on_signal 1' HUP
trap 'cleanup_on_signal 2' INT
trap 'cleanup_on_signal 15' TERM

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
