#!/usr/bin/env bash
# Draws README's picture of the scene with the program itself: a built
# vexlar in hack mode on a private Xvfb, all eight images on the leaf tile
# with a message, caught once the images have moved off their start places,
# in few enough colours to stay small.
#
#   tools/readme_picture.sh [path/to/vexlar] [out.png]
#
# Needs Xvfb, xdpyinfo and ImageMagick (./test installs them).
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
vexlar=${1:-$root/build/vexlar}
out=${2:-$root/docs/vexlar.png}
work=$(mktemp -d)
pids=()
# The program first, then its X server.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x450x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '[0-9]' "$work/display" && break; sleep 0.1; done
export DISPLAY=:$(tr -dc 0-9 <"$work/display")
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }

# No settings file of the user's: the picture shows the same on any machine
# but for where the images happen to be.
XDG_CONFIG_HOME=$work/config "$vexlar" -root --no-settings-file --images all --count 8 \
  --message "Vexlar: a sprite-animation screen saver" &
pids+=($!)
sleep 3
import -window root -colors 96 +dither -strip "png8:$work/picture.png" &&
  mkdir -p "$(dirname "$out")" && mv "$work/picture.png" "$out" || exit 1
echo "$out: $(identify -format '%wx%h' "$out"), $(($(stat -c %s "$out") / 1024)) KB"
