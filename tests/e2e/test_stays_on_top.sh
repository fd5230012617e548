#!/usr/bin/env bash
# A window another program maps after the saver started does not stay on top
# of it: the saver raises itself over it again. Not so while another program
# holds the keyboard (a screen locker's prompt must stay visible).
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
start_xvfb 800x600
printf '[Vexlar]\nmusicchoice= 3\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
leaf=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
# The leaf tile's pixel (1, 1) stands again at (142, 125): under the host's
# window when the host is on top, the saver's when the saver is.
saver_on_top() { [ "$(pixel 142 125)" = "$leaf" ]; }
host_on_top() { [ "$(pixel 142 125)" = 808080 ]; }

start_vexlar /s
check "the saver covers the screen" wait_for 5 saver_on_top
start_host --size 200x150 --at 100,100
check "a window mapped later is covered again" wait_for 5 saver_on_top
check "and stays covered" stays_running 1 "$VEXLAR_PID"
check "the saver still shows there" saver_on_top
kill -TERM "$VEXLAR_PID"
wait_for 5 gone "$VEXLAR_PID"
echo destroy >&"$HOST_IN"
wait_for 5 gone "$HOST_PID"

# Another program unmaps, moves or resizes the saver's window: it comes back
# over its monitor at once, above the rest, and keys still end the run.
start_vexlar /s
check "the saver covers the screen again" wait_for 5 saver_on_top
saver_window() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$VEXLAR_PID" --name '' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 800' && { echo "$w"; return 0; }
  done
  return 1
}
window=$(saver_window)
check "its window is found" test -n "$window"
placed_right() {
  xwininfo -id "$window" | grep -q 'Map State: IsViewable' &&
    xwininfo -id "$window" | grep -q 'Absolute upper-left X:  0' &&
    xwininfo -id "$window" | grep -q 'Width: 800' && xwininfo -id "$window" | grep -q 'Height: 600'
}
xdotool windowunmap "$window"
check "unmapped by another program, it is mapped again" wait_for 3 placed_right
check "and shows the scene" wait_for 3 saver_on_top
xdotool windowmove "$window" 200 150
check "moved by another program, it goes back over its monitor" wait_for 3 placed_right
xdotool windowsize "$window" 300 200
check "resized by another program, it takes its monitor's size again" wait_for 3 placed_right
check "and shows the whole scene" wait_for 3 saver_on_top
xdotool key space
check "a key still ends the run" wait_for 3 gone "$VEXLAR_PID"

# Under a locker's grab the saver takes no keyboard, and the locker's own
# window, mapped later, stays on top.
"$VEXLAR_BUILD_DIR/tests/grab_input" >"$E2E_TMP/grab.txt" &
E2E_PIDS+=($!)
check "the stand-in locker holds the grab" wait_for 5 grep -q grabbed "$E2E_TMP/grab.txt"
start_vexlar /s
check "the saver draws under the grab" wait_for 5 saver_on_top
start_host --size 200x150 --at 100,100
check "the locker's window stays visible" wait_for 5 host_on_top
check "and stays on top" bash -c "sleep 1; [ \"\$(import -window root -crop 1x1+142+125 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#')\" = 808080 ]"
finish
