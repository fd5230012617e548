#!/usr/bin/env bash
# The black cover on a headless sway (pixman): while a box is up at the
# start of a run (a picture that cannot be loaded), the cover reaches every
# device pixel of the output, the last rows and columns too, at 1920x1080,
# 2560x1440 and at a fractional scale; the desktop behind it is red, so a
# pixel the cover misses shows. A tiny output (33x17) shows its scene from
# the first frame on, with no black patches.
source "$(dirname "$0")/wayland_lib.sh" "$1"
SWAY_BACKGROUND="output * bg #FF0000 solid_color"
start_sway
without_background

# box_up: the output shows the box's title bar somewhere.
box_up() {
  grab HEADLESS-1 "$E2E_TMP/box.ppm" &&
    convert "$E2E_TMP/box.ppm" -format %c histogram:info:- | grep -qi '#2F4F6F'
}
# red_pixels: how many pixels of the desktop show on the output.
red_pixels() {
  grab HEADLESS-1 "$E2E_TMP/cover.ppm" &&
    convert "$E2E_TMP/cover.ppm" -format %c histogram:info:- |
    awk '/#FF0000/ {n += $1} END {print n + 0}'
}

for mode in "1920x1080 1" "2560x1440 1" "1920x1080 1.5"; do
  # shellcheck disable=SC2086
  set_output HEADLESS-1 $mode
  size=${mode% *}
  check "$size at scale ${mode#* }: the desktop shows red before the run" \
    test "$(red_pixels)" -gt 0
  "$INST/vexlar" /s >"$E2E_TMP/out.txt" 2>&1 &
  VEXLAR_PID=$!
  E2E_PIDS+=("$VEXLAR_PID")
  check "$size at scale ${mode#* }: the box shows over the cover" wait_for 15 box_up
  check "$size at scale ${mode#* }: the cover leaves no pixel of the desktop ($(red_pixels) show)" \
    test "$(red_pixels)" = 0
  kill "$VEXLAR_PID"
  ends_within 5 "$VEXLAR_PID"
done

# A tiny output: the centred torch, far larger than it, over the tiled
# leaves, is what every frame shows, pixel for pixel, from the first one the
# screen gets after the black cover.
set_output HEADLESS-1 33x17 1
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 0\nmusicchoice= 3\n' >"$SETTINGS"
background_picture "$E2E_TMP/tiny.bg.png" 33x17 0
at="$(centred 33 $TORCH_W)$(centred 17 $TORCH_H)"
for cel in 0 1 2; do
  from="${TORCH_W}x$TORCH_H+$((1333 + TORCH_W * cel))+271"
  convert "$E2E_TMP/tiny.bg.png" \
    \( "$DATA/potmask.bmp" -crop "$from" +repage \) -geometry "$at" -compose Multiply -composite \
    \( "$DATA/potsprite.bmp" -crop "$from" +repage \) -geometry "$at" -compose Plus -composite \
    "$E2E_TMP/tiny$cel.png"
done
start_vexlar /s
desktop_gone() { test "$(red_pixels)" = 0; }
check "the tiny output is covered" wait_for 15 desktop_gone
# Screenshots as fast as they come, 40 of them once the first is not black.
shots=0 first=0
deadline=$(($(date +%s) + 20))
while [ "$(date +%s)" -lt "$deadline" ] && [ $((shots - first)) -lt 40 ]; do
  shots=$((shots + 1))
  grab HEADLESS-1 "$E2E_TMP/shot$shots.ppm" || continue
  [ "$first" = 0 ] && [ "$(convert "$E2E_TMP/shot$shots.ppm" -format '%[max]' info:)" != 0 ] &&
    first=$shots
done
wrong=0
for i in $(seq "$first" "$shots"); do
  [ "$first" = 0 ] && break
  shown=$(convert "$E2E_TMP/shot$i.ppm" -depth 8 rgb:- | md5sum)
  match=0
  for cel in 0 1 2; do
    [ "$shown" = "$(convert "$E2E_TMP/tiny$cel.png" -depth 8 rgb:- | md5sum)" ] && match=1
  done
  [ "$match" = 0 ] && wrong=$((wrong + 1)) && keep=$i
done
[ -n "${keep:-}" ] && mkdir -p "$BUILD_DIR/tests/screenshots" &&
  convert "$E2E_TMP/shot$keep.ppm" -scale 800% "$BUILD_DIR/tests/screenshots/wayland-tiny-wrong.png"
check "the tiny output shows something after the cover" test "$first" != 0
check "every frame after the cover is its scene, pixel for pixel ($wrong of $((shots - first + 1)) are not)" \
  test "$wrong" = 0
kill "$VEXLAR_PID"
check "SIGTERM ends that run" ends_within 5 "$VEXLAR_PID"
finish
