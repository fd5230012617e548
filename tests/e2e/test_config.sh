#!/usr/bin/env bash
# The options dialog under a real X server: "vexlar /c" opens it in the
# middle of the screen, Enter applies the first-run choices, writes the
# settings file and ends the program. Settings for centred mode then give a
# saver run with one image in the middle of a black screen.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb 800x600
SETTINGS=$XDG_CONFIG_HOME/vexlar/Orvane.ini

dialog() { xdotool search --name '^Vexlar ScreenSaver Options$' | head -1; }
opened() { [ -n "$(dialog)" ] && xwininfo -id "$(dialog)" | grep -q 'IsViewable'; }

start_vexlar /c
check "the options dialog opens" wait_for 10 opened
win=$(dialog)
read -r x y w h < <(xwininfo -id "$win" |
  awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
       /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
check "it has its designed size" test "$w" -eq 417 -a "$h" -eq 397
check "it sits in the middle of the screen" \
  test $(( (2 * x + w - 800) ** 2 <= 1 && (2 * y + h - 600) ** 2 <= 1 )) -eq 1

xdotool windowfocus --sync "$win"
xdotool key Return
check "Enter writes the settings file" wait_for 5 test -s "$SETTINGS"
check "and ends the program" wait_for 5 gone "$VEXLAR_PID"
check "the first-run choices are written" diff <(tr -d '\r' <"$SETTINGS") - <<'INI'
[Vexlar]
picchoice= 1
quantity=5
synchronize=0
trailing=0
background= 0
speed=70
centered=0
musicchoice= 0
message=0
INI

# Centred mode on a black background, without music.
cat >"$SETTINGS" <<'INI'
[Vexlar]
picchoice= 1
quantity=5
centered=1
background= 3
speed=70
musicchoice= 3
message=0
INI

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
check "QT_SCALE_FACTOR=100: the options dialog opens" wait_for 10 opened
w=$(xwininfo -id "$(dialog)" | awk '/Width:/{print $NF}')
check "at its designed size" test "$w" = 417
check "and the scale left out is named once" \
  test "$(grep -c 'ignoring QT_SCALE_FACTOR=100' "$E2E_TMP/out.txt")" = 1
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends the dialog" wait_for 5 gone "$VEXLAR_PID"
finish
