#!/usr/bin/env bash
# The options dialog under a real X server, as scenarios/config.sh opens it
# with "vexlar /c" and applies its first-run choices with Enter. Settings
# for centred mode then give a saver run with one image in the middle of a
# black screen; scale settings nobody could mean are left out.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
source "$(dirname "$0")/scenarios/config.sh"

# Centred mode on a black background, without music.
settings 'picchoice= 1' 'quantity=5' 'centered=1' 'background= 3' 'speed=70' 'musicchoice= 3' \
  'message=0'

# Non-black pixels of one screenshot: in a 200x200 square around the
# centre, and in all of the screen.
drawn() {
  import -window root "$E2E_TMP/saver.png" 2>/dev/null || return 1
  local all centre
  all=$(convert "$E2E_TMP/saver.png" -threshold 0 -format '%[fx:round(mean*w*h)]' info:)
  centre=$(convert "$E2E_TMP/saver.png" -crop 200x200+300+200 +repage -threshold 0 \
    -format '%[fx:round(mean*w*h)]' info:)
  echo "$centre $all"
}
centre_drawn() { read -r centre all < <(drawn) && [ "${centre:-0}" -gt 200 ]; }
only_centre_drawn() { read -r centre all < <(drawn) && [ "$centre" -gt 200 ] && [ "$centre" -eq "$all" ]; }

start_vexlar /s
check "centred mode draws an image in the middle" wait_for 10 centre_drawn
check "and leaves the rest of the screen black" only_centre_drawn
xdotool key space
check "a key ends the run" wait_for 2 gone "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"

# Scale settings nobody could mean: the saver's screens never read them, and
# the dialog leaves them out, says so once and opens at its designed size.
for scale in 0 nan -1 1e9; do
  QT_SCALE_FACTOR=$scale start_vexlar /s
  check "QT_SCALE_FACTOR=$scale: the saver still covers the screen" wait_for 10 centre_drawn
  xdotool key space
  check "QT_SCALE_FACTOR=$scale: and a key ends it" wait_for 2 gone "$VEXLAR_PID"
done
QT_SCALE_FACTOR=100 start_vexlar /c
check "QT_SCALE_FACTOR=100: the options dialog opens" wait_for 10 dialog_shown
read -r client w h x y < <(dialog_geometry)
check "at its designed size" test "$w" = 417
check "and the scale left out is named once" \
  test "$(grep -c 'ignoring QT_SCALE_FACTOR=100' "$E2E_TMP/out.txt")" = 1
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends the dialog" wait_for 5 gone "$VEXLAR_PID"
finish
