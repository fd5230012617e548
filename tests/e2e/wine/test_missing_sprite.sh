#!/usr/bin/env bash
# A data folder that has lost the sprite sheet (potsprite.bmp) is still the
# data folder: the full-screen run says which picture failed ("Failure in
# creating sprite dc"), and once that is answered the tiled leaves and the
# message show as ever, with no images; the options dialog still shows its
# thumbnail from there. The program runs from a folder of the test's own
# whose data lacks the sprite sheet, so nothing but that folder holds
# pictures.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
start_xvfb 800x600
settings "musicchoice= 3" "background= 0" "message=1" "messagetext=Gone fishing"
pictures_copy potsprite.bmp

box() { window_texts | grep '^"Vexlar" '; }
box_shown() { [ -n "$(box)" ]; }
box_gone() { ! box_shown; }
# How many pixels of the screen differ from the tiled leaves alone.
convert -size 800x600 "tile:$DATA/potback0.bmp" "$E2E_TMP/leaves.png"
off_leaves() {
  import -window root png:- | compare -metric AE - "$E2E_TMP/leaves.png" null: 2>&1 | cut -d' ' -f1
}
# The leaves, and over them only what a line of text takes.
leaves_and_message() {
  local n
  n=$(off_leaves)
  leaves_shown && [ "${n%.*}" -gt 100 ] && [ "${n%.*}" -lt 20000 ]
}

start_vexlar /s
check "a box tells of the failed picture" wait_for 20 box_shown
box >"$E2E_TMP/box.txt"
check "it names the sprites, as the run has it" grep -qF '"Failure in creating sprite dc"' "$E2E_TMP/box.txt"
check "and not the mask" bash -c "! grep -q 'Mask' '$E2E_TMP/box.txt'"
xdotool key Return
check "Enter answers it" wait_for 5 box_gone
check "the tiled leaves and the message show, and no images" wait_for 10 leaves_and_message
check "no second box follows" stays_running 1 "$VEXLAR_PID"
check "still none" box_gone
xdotool key space
check "a key ends the run" wait_for 5 gone "$VEXLAR_PID"
check "nothing was printed but the picture that failed" \
  bash -c "! grep -v 'potsprite.bmp' '$E2E_TMP/out.txt' | grep -q ."

# The options dialog takes its thumbnails from the same folder.
start_vexlar /c
check "the options dialog opens" wait_for 20 dialog_shown
# The dialog's client area on the screen: its frame is as wide on the left
# as on the right and at the bottom.
read -r client W H X Y < <(dialog_geometry)
CW=${client%x*} CH=${client#*x}
CX=$((X + (W - CW) / 2)) CY=$((Y + H - CH - (W - CW) / 2))
# The preview box: the image frame's corner (8, 8) and the box's place in
# it (232, 19); the first image's thumbnail inside its edge.
read -r TW TH < <(identify -format '%w %h\n' "$DATA/thumb1.png")
shown_thumbnail() {
  local n
  import -window root -crop "$((TW + 12))x$((TH + 12))+$((CX + 234))+$((CY + 21))" +repage \
    "$E2E_TMP/box.png" &&
    n=$(compare -metric AE -subimage-search "$E2E_TMP/box.png" "$DATA/thumb1.png" null: 2>&1 |
      cut -d' ' -f1) &&
    [ "${n%.*}" -lt $((TW * TH / 50)) ]
}
check "its preview shows the first image's thumbnail" wait_for 10 shown_thumbnail
dialog_key alt+c
check "Alt+C (Cancel) ends it" wait_for 10 gone "$VEXLAR_PID"
finish
