#!/bin/sh
# Makes the desktop icons from the program's own picture, the README's
# screenshot (scripts/lib/screenshot.sh makes it): one PNG per usual size, the web
# app's icons, and the Windows program's icon file with the sizes Explorer
# shows.
set -eu
cd "$(dirname "$0")/../.."
. scripts/lib/cleanup.sh
scripts/install-deps screenshot
# (Installed under the app ID's name, which the build sets.)
for size in 48 64 128 256; do
  dir=data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  # No time stamps in the file, so the same picture makes the same bytes.
  convert docs/screenshot.png -filter Lanczos -resize "${size}x${size}" \
    -strip -define png:exclude-chunks=date,time "$dir/tessaloom.png"
  echo "wrote $dir/tessaloom.png"
done

# The web app's icons: 192 and 512 pixels (the pattern fills the square, so
# the 512 serves as the maskable one too) and a 48-pixel favicon.
mkdir -p data/web
for size in 48 192 512; do
  convert docs/screenshot.png -filter Lanczos -resize "${size}x${size}" \
    -strip -define png:exclude-chunks=date,time "data/web/icon-$size.png"
  echo "wrote data/web/icon-$size.png"
done

# 16 to 256 pixels in one file; the largest is stored as PNG.
tmp=$(mktemp -d)
on_exit 'rm -rf "$tmp"'
for size in 16 32 48 256; do
  convert docs/screenshot.png -filter Lanczos -resize "${size}x${size}" \
    -strip -define png:exclude-chunks=date,time "$tmp/$size.png"
done
convert "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" "$tmp/256.png" data/tessaloom.ico
rm -rf "$tmp"
echo "wrote data/tessaloom.ico"
