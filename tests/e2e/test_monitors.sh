#!/usr/bin/env bash
# The full-screen saver on two monitors of different sizes side by side in
# one X screen: scenarios/monitors.sh, where the X server also tells that the
# run keeps no other window; monitors added or removed during the run get
# their windows and scenes anew; and on each monitor the centred background
# and the message stand at the monitor's own centre and bottom.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
start_xvfb 2560x1024
# Left 1280x1024 and right 1280x800: below the right one, x 1280 to 2559 and
# y 800 to 1023, is screen but no monitor. Sizes in millimetres give 96 dpi.
xrandr --setmonitor left 1280/339x1024/271+0+0 screen >/dev/null
xrandr --setmonitor right 1280/339x800/212+1280+0 none
MONITORS="1280x1024+0+0 1280x800+1280+0"
SEEN=("1280x1024+0+0 1280x1024+0+0" "1280x800+1280+0 1280x800+0+0")
NO_MONITOR=1280x224+1280+800

# Checked while the run goes on: what only RandR and this X server tell.
while_running() {
  check "no other window of ours" test "$(our_windows "$VEXLAR_PID" | wc -l)" = 2

  # The right monitor split in two while the run goes on, then one half taken
  # away: every monitor gets a window and a scene, and no window stays where
  # a monitor has gone.
  torch_scenes "$E2E_TMP/half" 640x800 0
  xrandr --delmonitor right
  xrandr --setmonitor near 640/169x800/212+1280+0 none
  xrandr --setmonitor far 640/169x800/212+1920+0 none
  check "a monitor added during the run gets its window" \
    wait_for 5 windows_are "1280x1024+0+0 640x800+1280+0 640x800+1920+0"
  check "and its scene" wait_for 5 screen_shows 1920 0 "$E2E_TMP"/half?.png
  check "the changed monitor gets a scene of its new size" screen_shows 1280 0 "$E2E_TMP"/half?.png
  check "the unchanged monitor still shows its scene" screen_shows 0 0 "$E2E_TMP"/monitor0-?.png
  xrandr --delmonitor far
  check "a monitor removed during the run loses its window" \
    wait_for 5 windows_are "1280x1024+0+0 640x800+1280+0"
  check "and nothing is left on the screen where it was" wait_for 2 screen_black 640x800+1920+0
  check "the run goes on" running "$VEXLAR_PID"
  # What the X server keeps for the run: as much after ten more changes of
  # layout as before them.
  server_resources() {
    # xrestop pads the PID to five places: "PID: 9123 ", "PID:28408 ".
    xrestop -b -m 1 | awk -v pid="PID: *$VEXLAR_PID " '
      $0 ~ pid { mine = 1; next }
      mine && /^[^\t]/ { exit }
      mine && /windows|GCs|pixmaps|cursors|pictures/ { printf "%s ", $0 }'
  }
  before=$(server_resources)
  check "the X server tells what the run keeps" test -n "$before"
  for round in 1 2 3 4 5; do
    xrandr --setmonitor far 640/169x800/212+1920+0 none
    wait_for 5 windows_are "1280x1024+0+0 640x800+1280+0 640x800+1920+0"
    xrandr --delmonitor far
    wait_for 5 windows_are "1280x1024+0+0 640x800+1280+0"
  done
  check "ten changes of layout leave nothing behind at the X server" \
    test "$(server_resources)" = "$before"
}
source "$(dirname "$0")/scenarios/monitors.sh"

xrandr --delmonitor near
xrandr --setmonitor right 1280/339x800/212+1280+0 none

# The centred background and the message, on each monitor.
settings 'picchoice= 8' 'quantity=1' 'centered=1' 'speed=70' 'musicchoice= 3' 'background= 1' \
  'message=1' 'messagetext=Vexlar on every monitor'
torch_scenes "$E2E_TMP/left" 1280x1024 1
torch_scenes "$E2E_TMP/right" 1280x800 1
# The message's rows are left out of the comparison.
for scene in "$E2E_TMP"/left?.png; do convert "$scene" -crop 1280x984+0+0 +repage "$scene"; done
for scene in "$E2E_TMP"/right?.png; do convert "$scene" -crop 1280x760+0+0 +repage "$scene"; done

# message_box LEFT WIDTH BOTTOM: the bounding box of the message's pixels in
# the 40 rows above BOTTOM, as "left right lowest-row", in screen pixels.
message_box() {
  import -window root -crop "${2}x40+$1+$(($3 - 40))" +repage png:- 2>/dev/null |
    convert - -trim -format '%w %h %X %Y' info: |
    awk -v left="$1" -v top="$(($3 - 40))" '{print left + $3, left + $3 + $1 - 1, top + $4 + $2 - 1}'
}
# message_at LEFT WIDTH BOTTOM: the text is centred on the monitor (within
# the few pixels its letters' sides may differ) and ends 10 pixels or more
# above the monitor's bottom edge, in the label's height.
message_at() {
  local from to lowest centre=$(($1 + $2 / 2))
  read -r from to lowest < <(message_box "$@")
  [ -n "$lowest" ] && (((from + to) / 2 - centre <= 3 && centre - (from + to) / 2 <= 3)) &&
    ((lowest <= $3 - 11 && lowest >= $3 - 30 && to - from > 100))
}

start_vexlar /s
check "the left monitor shows the background and the torch at its centre" \
  wait_for 5 screen_shows 0 0 "$E2E_TMP"/left?.png
check "the right monitor shows them at its own centre" \
  wait_for 5 screen_shows 1280 0 "$E2E_TMP"/right?.png
check "the message stands at the left monitor's bottom centre" message_at 0 1280 1024
check "and at the right monitor's bottom centre" message_at 1280 1280 800
check "nothing is drawn where no monitor is" screen_black 1280x224+1280+800
xdotool key Escape
check "a key ends the run" wait_for 2 gone "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
