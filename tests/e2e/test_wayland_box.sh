#!/usr/bin/env bash
# A box during a full-screen run on Wayland (a picture that cannot be
# loaded): it shows above the black cover, takes the keys, a click beside it
# neither answers it nor ends the run; OK (Enter) answers it, the run goes
# on, and a key then ends it.
source "$(dirname "$0")/wayland_lib.sh" "$1"
start_sway
set_output HEADLESS-1 1024x768
without_background
VEXLAR=$INST/vexlar

# box_shows: the output shows the box: its title bar's colour, as wide as a
# box, in the middle of a black screen.
box_shows() {
  grab HEADLESS-1 "$E2E_TMP/box.ppm" || return 1
  local bar
  bar=$(convert "$E2E_TMP/box.ppm" -crop 1024x200+0+284 +repage -format %c histogram:info:- |
    awk '/#2F4F6F/ {print $1 + 0}')
  [ "${bar:-0}" -gt 5000 ]
}

start_vexlar /s
check "the box shows above the cover" wait_for 10 box_shows
keep_shot HEADLESS-1 wayland-box
press a
point_at 100,100 click
check "another key and a click beside the box leave it up" box_shows
check "and the run goes on" running "$VEXLAR_PID"
press Return
check "OK answers the box" wait_for 5 output_black HEADLESS-1
check "and the run goes on after it" stays_running 1 "$VEXLAR_PID"
press space
check "a key then ends the run" ends_within 3 "$VEXLAR_PID"
check "the box's text went to the program's output too" grep -q "potback0.bmp" "$E2E_TMP/out.txt"
finish
