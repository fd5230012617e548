#!/usr/bin/env bash
# vexlar.scr /c under Wine: the options dialog opens at its designed client
# size in the middle of the screen, and Enter applies the first-run choices:
# the nine settings are written to %APPDATA%\Vexlar\Orvane.ini and the
# program ends. The settings folder need not exist beforehand.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb 800x600
rm -rf "$APPDATA_DIR/Vexlar"

opened() { [ -n "$(x_window 'Vexlar ScreenSaver Options')" ] &&
  xwininfo -id "$(x_window 'Vexlar ScreenSaver Options')" | grep -q IsViewable; }

start_vexlar /c
check "the options dialog opens" wait_for 20 opened
win=$(x_window 'Vexlar ScreenSaver Options')
one_dialog() { [ "$(window_texts | grep -c '^"Vexlar ScreenSaver Options" 417x397:')" = 1 ]; }
check "Windows sees one dialog of that title, with a client area of 417x397" one_dialog
# Without a window manager Wine's X window is the client area; the frame
# around it is symmetric left and right, so the client area is centred
# across the screen, and lies wholly on it.
read -r x y w h < <(xwininfo -id "$win" |
  awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
       /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
check "its client area is 417x397" test "$w" -eq 417 -a "$h" -eq 397
check "centred across the screen" test $(((2 * x + w - 800) ** 2 <= 4)) -eq 1
check "and on the screen" test "$y" -ge 0 -a $((y + h)) -le 600

xdotool windowfocus --sync "$win"
xdotool key Return
check "Enter writes the settings file" wait_for 10 test -s "$SETTINGS"
check "and ends the program" wait_for 10 gone "$VEXLAR_PID"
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
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
