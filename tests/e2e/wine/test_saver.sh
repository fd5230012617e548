#!/usr/bin/env bash
# vexlar.scr /s under Wine on an 800x600 screen: ../scenarios/saver.sh with
# the default settings, then, checked against the bitmap files as the Linux
# tests check it, the large torch (image 8 in centred mode) at the centre
# over black, over the tiled leaves and over the centred head. A key, a
# click and Enter end the run.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
start_xvfb 800x600
source "$(dirname "$0")/../scenarios/saver.sh"

torch_settings() { settings "picchoice= 8" "quantity=1" "centered=1" "speed=70" "musicchoice= 3" "message=0" "background= $1"; }

# The three scenes: the torch's cels at (288, 238) over each background (the
# head's own corner is at (292, 140)).
check "the torch stands at (288, 238) of an 800x600 screen" \
  test "$(centred 800 $TORCH_W),$(centred 600 $TORCH_H)" = "288,238"
check "the head stands at (292, 140)" test "$(centred 800 216),$(centred 600 319)" = "292,140"
torch_scenes "$E2E_TMP/black" 800x600 3
torch_scenes "$E2E_TMP/leaves" 800x600 0
torch_scenes "$E2E_TMP/head" 800x600 1

# Over black; a key ends the run.
torch_settings 3
start_vexlar /s
check "centred mode: the torch turns at the centre of a black screen" \
  wait_for 20 screen_shows 0 0 "$E2E_TMP"/black?.png
check "and turns (another cel follows)" screen_moves
xdotool key space
check "a key ends the run" wait_for 5 gone "$VEXLAR_PID"
check "no window of the run is left on the screen" wait_for 5 screen_black 800x600+0+0

# Over the tiled leaves; a click ends the run.
torch_settings 0
start_vexlar /s
check "the tiled leaves behind the torch, tiled from the top-left corner" \
  wait_for 20 screen_shows 0 0 "$E2E_TMP"/leaves?.png
xdotool mousemove 300 200 click 1
check "a click ends the run" wait_for 5 gone "$VEXLAR_PID"

# Over the centred head.
torch_settings 1
start_vexlar /s
check "the head centred at (292, 140) behind the torch" \
  wait_for 20 screen_shows 0 0 "$E2E_TMP"/head?.png
xdotool key Return
check "Enter ends the run" wait_for 5 gone "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
