#!/bin/sh
# Makes the README's pictures from the release build in an Xvfb server of
# its own: docs/tessaloom.webp, the pattern's first seconds (animated, a
# frame every tenth of a second), and with --still docs/screenshot.png too,
# the pattern after it has grown for a while (the metainfo's screenshot,
# and the icons' source: scripts/lib/icon.sh). Some random layouts of the seeds die
# out within seconds; such a run is thrown away and the program started
# again, with a new seed.
# Usage: scripts/lib/screenshot.sh [--still] [seconds]   (default: 8)
set -eu
cd "$(dirname "$0")/../.."
. scripts/lib/cleanup.sh
. scripts/lib/xvfb.sh
still=no
if [ "${1:-}" = --still ]; then still=yes; shift; fi
seconds=${1:-8}
scripts/install-deps screenshot
cmake -S . -B build/app -DCMAKE_BUILD_TYPE=Release -DTESSALOOM_TESTS=OFF
cmake --build build/app --parallel "$(nproc)"

work=$(mktemp -d)
# The program first, so it never sees its X server go away.
stop_app() {
  if [ -n "${app:-}" ]; then kill "$app" 2>/dev/null || true; wait "$app" || true; fi
  app=""
}
cleanup() {
  stop_app
  stop_xvfb
  rm -rf "$work"
}
on_exit cleanup

start_xvfb "$work" 640 480

# A picture of a living pattern has many colours; a dead field has one.
alive() { [ "$(identify -format %k "$1")" -gt 50 ]; }

for attempt in 1 2 3 4 5 6 7 8 9 10; do
  rm -f "$work"/frame-*.png "$work/still.png"
  build/app/bin/tessaloom &
  app=$!
  window=$(xdotool search --sync --name '^Tessaloom$' | head -n 1)
  start=$(date +%s)
  frame=0
  while [ "$frame" -lt 40 ]; do
    import -window "$window" "$work/frame-$(printf %03d "$frame").png"
    frame=$((frame + 1))
    sleep 0.1
  done
  ok=yes
  alive "$work/frame-039.png" || ok=no
  if [ "$ok" = yes ] && [ "$still" = yes ]; then
    sleep $((seconds - ($(date +%s) - start))) 2>/dev/null || true
    import -window "$window" "$work/still.png"
    alive "$work/still.png" || ok=no
  fi
  stop_app
  [ "$ok" = yes ] && break
  echo "run $attempt: the pattern died out; again with a new seed" >&2
  sleep 1  # the seed is the time in seconds
done
[ "$ok" = yes ] || { echo "$0: every run's pattern died out" >&2; exit 1; }

mkdir -p docs
img2webp -loop 0 -lossy -q 60 -m 6 -d 100 "$work"/frame-*.png -o docs/tessaloom.webp >/dev/null
echo "wrote docs/tessaloom.webp ($(wc -c <docs/tessaloom.webp) bytes)"
if [ "$still" = yes ]; then
  cp "$work/still.png" docs/screenshot.png
  echo "wrote docs/screenshot.png"
fi
