#!/usr/bin/env bash
# The full-screen saver under a real X server: it draws the background and
# the images, ends on a key, a click or SIGTERM, ignores mouse motion, and a
# second start ends at once. No window of ours stays behind.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
start_xvfb 800x600
baseline=$(xwininfo -root -children | grep -c '^ *0x')

# What the screen would show with no image on it: the leaf tile repeated.
convert -size 800x600 "tile:$DATA/potback0.bmp" "$E2E_TMP/background.png"

differing_pixels() {
  import -window root "$E2E_TMP/shot.png"
  compare -metric AE "$E2E_TMP/shot.png" "$E2E_TMP/background.png" null: 2>&1 | cut -d' ' -f1
}

started() { [ "$(pixel 1 1)" = "$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- |
  tail -1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')" ]; }

start_vexlar /s
check "the background shows at once" wait_for 5 started
check "images are drawn over it" wait_for 5 bash -c "
  n=\$(import -window root png:- | compare -metric AE - '$E2E_TMP/background.png' null: 2>&1 | cut -d' ' -f1)
  [ \"\${n%.*}\" -gt 2000 ] && [ \"\${n%.*}\" -lt 200000 ]"
first=$(import -window root png:- | md5sum)
check "the images move" wait_for 3 bash -c "[ \"\$(import -window root png:- | md5sum)\" != '$first' ]"

# A second full-screen start ends at once and leaves the first running.
"$VEXLAR" /s &
second=$!
E2E_PIDS+=("$second")
check "a second /s ends at once" wait_for 2 gone "$second"
check "the first one goes on" running "$VEXLAR_PID"

xdotool mousemove 400 300 mousemove 410 320 mousemove 100 100
check "mouse motion does not end the run" stays_running 1 "$VEXLAR_PID"
xdotool key space
check "a key ends the run" wait_for 1 gone "$VEXLAR_PID"

start_vexlar /s
wait_for 5 started
xdotool mousemove 300 200 click 1
check "a click ends the run" wait_for 2 gone "$VEXLAR_PID"

# The message is a label of its own: a click on it does not end the run, a
# click beside it does. It stands at the bottom centre, 10 pixels above the
# bottom edge.
printf '[Vexlar]\nmusicchoice= 3\nmessage=1\nmessagetext=Click here\n' \
  >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
start_vexlar /s
wait_for 5 started
# The label's box: the widest black-backed band of its rows in the middle.
message_top=$((600 - 10 - 12))
xdotool mousemove 400 "$message_top" click 1
check "a click on the message does not end the run" stays_running 1 "$VEXLAR_PID"
xdotool mousemove 400 300 click 1
check "a click beside it does" wait_for 2 gone "$VEXLAR_PID"
rm "$XDG_CONFIG_HOME/vexlar/Orvane.ini"

start_vexlar
wait_for 5 started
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
