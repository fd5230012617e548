# The full-screen saver on two monitors of different sizes, on Linux and on
# Windows alike: one window per monitor, each covering its monitor with a
# scene of the monitor's own size (the leaves tiled from its top-left
# corner, the torch at its centre), nothing drawn where no monitor is, and a
# key ends the run on every monitor. Sourced by each system's
# test_monitors.sh after its lib.sh, driver.sh and an X server with the two
# monitors, which it describes in:
#   MONITORS    the monitors, sorted, as WxH+X+Y
#   SEEN        one entry a monitor, "WxH+X+Y PART": the monitor, and the
#               part of it (WxH+X+Y from its corner) that no other covers
#   NO_MONITOR  a rectangle of the screen that no monitor covers, or empty
# and, if it checks more while the run goes on, a function while_running.

check "the X server has the two monitors" test "$(monitors)" = "$MONITORS"

settings 'picchoice= 8' 'quantity=1' 'centered=1' 'speed=70' 'musicchoice= 3' 'message=0' \
  'background= 0'
# The three frames of each monitor's scene, as much of them as shows.
for n in "${!SEEN[@]}"; do
  read -r monitor part <<<"${SEEN[$n]}"
  torch_scenes "$E2E_TMP/monitor$n-" "${monitor%%+*}" 0
  [ "$part" = "${monitor%%+*}+0+0" ] && continue
  for cel in 0 1 2; do
    convert "$E2E_TMP/monitor$n-$cel.png" -crop "$part" +repage "$E2E_TMP/monitor$n-$cel.png"
  done
done
windows_are() { [ "$(saver_windows)" = "$1" ]; }

note_windows
start_vexlar /s
check "one window per monitor, each covering its monitor" \
  wait_for "$(start_time 5)" windows_are "$MONITORS"
for n in "${!SEEN[@]}"; do
  read -r monitor part <<<"${SEEN[$n]}"
  IFS=+ read -r _ mx my <<<"$monitor"
  IFS=+ read -r _ px py <<<"$part"
  check "the monitor $monitor shows a scene of its own size where no other covers it" \
    wait_for "$(start_time 5)" screen_shows $((mx + px)) $((my + py)) "$E2E_TMP/monitor$n"-?.png
done
[ -n "$NO_MONITOR" ] && check "nothing is drawn where no monitor is" screen_black "$NO_MONITOR"
declare -F while_running >/dev/null && while_running
xdotool key space
check "a key ends the run on every monitor" wait_for "$(reply_time 2)" gone "$VEXLAR_PID"
check "no window of the run is left" wait_for "$(reply_time 2)" no_window_left
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
