#!/usr/bin/env bash
# The full-screen saver under a real X server: scenarios/saver.sh (the
# background and the images, a second start ending at once, mouse motion
# ignored, a key ending the run), then a click, a click on the message and
# SIGTERM, and input while the black cover shows. No window of ours stays
# behind.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
start_xvfb 800x600
baseline=$(xwininfo -root -children | grep -c '^ *0x')
source "$(dirname "$0")/scenarios/saver.sh"

start_vexlar /s
wait_for 5 leaves_shown
xdotool mousemove 300 200 click 1
check "a click ends the run" wait_for 2 gone "$VEXLAR_PID"

# The message is a label of its own: a click on it does not end the run, a
# click beside it does. It stands at the bottom centre, 10 pixels above the
# bottom edge.
settings 'musicchoice= 3' 'message=1' 'messagetext=Click here'
start_vexlar /s
wait_for 5 leaves_shown
# The label's box: the widest black-backed band of its rows in the middle.
message_top=$((600 - 10 - 12))
xdotool mousemove 400 "$message_top" click 1
check "a click on the message does not end the run" stays_running 1 "$VEXLAR_PID"
xdotool mousemove 400 300 click 1
check "a click beside it does" wait_for 2 gone "$VEXLAR_PID"
rm "$SETTINGS"

start_vexlar
wait_for 5 leaves_shown
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends the run" wait_for 2 gone "$VEXLAR_PID"
check "no window of ours is left" wait_for 2 bash -c \
  "[ \$(xwininfo -root -children | grep -c '^ *0x') -le $baseline ]"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"

# From the moment the black cover shows, a key or a click ends the run as
# later. A sprite sheet that claims 5000 x 5000 pixels from a few bytes
# keeps the start busy long after the cover shows, and the program is held
# still while the input comes, so that however quick or slow the machine,
# the input comes while the screen is still black, before the scenes.
SLOW=$E2E_TMP/slow
mkdir -p "$SLOW/bin/data"
cp "$VEXLAR" "$SLOW/bin/vexlar"
cp -r "$DATA"/. "$SLOW/bin/data/"
rle_bmp 5000 5000 >"$SLOW/bin/data/potsprite.bmp"
covered() { [ -n "$(xdotool search --all --onlyvisible --pid "$VEXLAR_PID" 2>/dev/null)" ]; }
for input in "key space" "click 1"; do
  "$SLOW/bin/vexlar" /s >"$E2E_TMP/out.txt" 2>&1 &
  VEXLAR_PID=$!
  E2E_PIDS+=("$VEXLAR_PID")
  check "$input on the cover: the cover shows" wait_for 10 covered
  kill -STOP "$VEXLAR_PID"
  check "$input on the cover: it comes while the screen is black" test "$(pixel 1 1)" = 000000
  xdotool mousemove 400 300 $input
  kill -CONT "$VEXLAR_PID"
  check "$input on the cover: the run ends with status 0" ends_within 60 "$VEXLAR_PID"
done
finish
