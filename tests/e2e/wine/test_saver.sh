#!/usr/bin/env bash
# vexlar.scr /s under Wine on an 800x600 screen, checked against the bitmap
# files as the Linux tests check it: the large torch (image 8 in centred
# mode) at the centre over black, over the tiled leaves and over the centred
# head; with the default settings images move over the leaves. A key and a
# click end the run, mouse motion does not, and a second /s ends at once.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb 800x600

torch_settings() { settings "picchoice= 8" "quantity=1" "centered=1" "speed=70" "musicchoice= 3" "message=0" "background= $1"; }

# The three scenes: the torch's cels at (288, 238) over each background (the
# head's own corner is at (292, 140)).
check "the torch stands at (288, 238) of an 800x600 screen" \
  test "$(centred 800 $TORCH_W),$(centred 600 $TORCH_H)" = "288,238"
check "the head stands at (292, 140)" test "$(centred 800 216),$(centred 600 319)" = "292,140"
torch_scenes "$E2E_TMP/black" 800x600 3
torch_scenes "$E2E_TMP/leaves" 800x600 0
torch_scenes "$E2E_TMP/head" 800x600 1

# Over black; a second /s ends at once and leaves the first running; mouse
# motion goes unnoticed and a key ends the run.
torch_settings 3
start_vexlar /s
check "centred mode: the torch turns at the centre of a black screen" \
  wait_for 20 screen_shows 0 0 "$E2E_TMP"/black?.png
shown=$(import -window root png:- | md5sum)
check "and turns (another cel follows)" \
  wait_for 3 bash -c "[ \"\$(import -window root png:- | md5sum)\" != '$shown' ]"
first=$VEXLAR_PID
start_vexlar /S
check "a second one (/S: switches are case-blind) ends at once" wait_for 5 gone "$VEXLAR_PID"
check "the first one goes on" running "$first"
check "and still shows its scene" wait_for 3 screen_shows 0 0 "$E2E_TMP"/black?.png
VEXLAR_PID=$first
xdotool mousemove 400 300 mousemove 410 320 mousemove 100 100
check "mouse motion does not end the run" stays_running 1 "$VEXLAR_PID"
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

# The default settings (no settings file): five images move over the leaves.
rm -f "$SETTINGS"
convert -size 800x600 "tile:$DATA/potback0.bmp" "$E2E_TMP/background.png"
drawn_over() {
  local n
  n=$(import -window root png:- | compare -metric AE - "$E2E_TMP/background.png" null: 2>&1 |
    cut -d' ' -f1)
  [ "${n%.*}" -gt 2000 ] && [ "${n%.*}" -lt 200000 ]
}
start_vexlar /s
check "with no settings file: images over the tiled leaves" wait_for 20 drawn_over
shown=$(import -window root png:- | md5sum)
check "the images move" wait_for 3 bash -c "[ \"\$(import -window root png:- | md5sum)\" != '$shown' ]"
xdotool key space
check "a key ends it" wait_for 5 gone "$VEXLAR_PID"
check "no settings file was written" test ! -e "$SETTINGS"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
