# shellcheck shell=sh
# An X server of the script's own (Xvfb) on a free display, for the
# scripts that show the program in one. Sourced.
#
# start_xvfb FOLDER WIDTH HEIGHT starts it, with its display number written
# to FOLDER/display once it is ready (-displayfd), and waits for that at
# most 30 seconds; it sets DISPLAY (exported) and xvfb, the server's
# process, which stop_xvfb ends.
start_xvfb() { # folder width height
  Xvfb -displayfd 3 -screen 0 "$2x$3x24" -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  xvfb_tries=0
  until [ -s "$1/display" ]; do
    xvfb_tries=$((xvfb_tries + 1))
    if [ $xvfb_tries -gt 300 ] || ! kill -0 "$xvfb" 2>/dev/null; then
      cat "$1/xvfb.log" >&2
      echo "$0: Xvfb did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(cat "$1/display")"
  export DISPLAY
}
stop_xvfb() {
  [ -n "${xvfb:-}" ] || return 0
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
}
