#!/usr/bin/env bash
# vexlar.scr /c under Wine: the options dialog opens at its designed client
# size in the middle of the screen, and Enter applies the first-run choices:
# the nine settings are written to %APPDATA%\Vexlar\Orvane.ini and the
# program ends. The settings folder need not exist beforehand. With no
# argument (Explorer's "Configure") it is the same dialog; started as the
# Screen Saver settings start it, with "/c:HWND", it is theirs: owned by
# their window, which takes no input until the dialog is closed, centred
# over it, and not opened twice.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb 800x600
rm -rf "$APPDATA_DIR/Vexlar"

dialog() { window_texts | grep '^"Vexlar ScreenSaver Options" '; }
opened() { [ -n "$(dialog)" ] && [ -n "$(x_window 'Vexlar ScreenSaver Options')" ]; }

start_vexlar /c
check "the options dialog opens" wait_for 20 opened
check "one dialog of that title" test "$(dialog | wc -l)" = 1
# Its client area, and the whole window with its frame, as Windows sees them.
[[ $(dialog) =~ \"\ ([0-9]+x[0-9]+)\ ([0-9]+)x([0-9]+)([-+][0-9]+)([-+][0-9]+): ]]
client=${BASH_REMATCH[1]:-none} w=${BASH_REMATCH[2]:-0} h=${BASH_REMATCH[3]:-0}
x=${BASH_REMATCH[4]:-0} y=${BASH_REMATCH[5]:-0}
check "its client area is 417x397" test "$client" = 417x397
check "the window is centred on the screen" \
  test $(((2 * x + w - 800) ** 2 <= 1 && (2 * y + h - 600) ** 2 <= 1)) -eq 1
win=$(x_window 'Vexlar ScreenSaver Options')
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

# As Explorer's "Configure" starts it: with no argument at all.
start_vexlar
check "no argument opens the options dialog" wait_for 20 opened
xdotool windowfocus --sync "$(x_window 'Vexlar ScreenSaver Options')"
xdotool key alt+c
check "Alt+C (Cancel) ends it" wait_for 10 gone "$VEXLAR_PID"

# As the Screen Saver settings start it: "/c:" and the handle of their
# window, in whatever case. The dialog is theirs: owned by their window,
# modal to it, centred over it. Cancel ends it without writing, and their
# window takes input again.
written=$(md5sum <"$SETTINGS")
start_host_window --size 500x400 --at 150,100
start_vexlar "/C:$HOST"
check "/C:HWND opens the options dialog" wait_for 20 opened
# owned LINE: what Windows says of the dialog's owner is that line.
owned() { wine "$HOST_WINDOW" --owner 'Vexlar ScreenSaver Options' 2>/dev/null | tr -d '\r' | grep -qx "$1"; }
check "owned by that window, which takes no input meanwhile" owned "owner $HOST disabled"
[[ $(dialog) =~ \ ([0-9]+)x([0-9]+)([-+][0-9]+)([-+][0-9]+): ]]
w=${BASH_REMATCH[1]:-0} h=${BASH_REMATCH[2]:-0} x=${BASH_REMATCH[3]:-0} y=${BASH_REMATCH[4]:-0}
check "centred over that window" \
  test $(((2 * x + w - 2 * 150 - 500) ** 2 <= 1 && (2 * y + h - 2 * 100 - 400) ** 2 <= 1)) -eq 1
first=$VEXLAR_PID
# Asked again meanwhile (the settings' window cannot be clicked, but a
# program may ask): the dialog that shows stays the only one.
start_vexlar "/c:$HOST"
check "a second /c:HWND ends at once" wait_for 20 gone "$VEXLAR_PID"
check "leaving the one dialog" test "$(dialog | wc -l)" = 1
check "which still runs" running "$first"
xdotool windowfocus --sync "$(x_window 'Vexlar ScreenSaver Options')"
xdotool key alt+c
check "Alt+C (Cancel) ends the program" wait_for 10 gone "$first"
check "and leaves the settings as they were" test "$(md5sum <"$SETTINGS")" = "$written"
echo state >&"$HOST_IN"
check "the settings' window takes input again" wait_for 10 host_said enabled
echo close >&"$HOST_IN"

# The settings' window goes while the dialog shows: the dialog stays, and
# is left as ever.
start_host_window --size 500x400 --at 150,100
start_vexlar "/c:$HOST"
check "/c:HWND opens the options dialog again" wait_for 20 opened
echo close >&"$HOST_IN"
check "its window goes" wait_for 10 gone "$HOST_PID"
check "the dialog stays" stays_running 2 "$VEXLAR_PID"
xdotool windowfocus --sync "$(x_window 'Vexlar ScreenSaver Options')"
xdotool key alt+c
check "and Alt+C (Cancel) ends it" wait_for 10 gone "$VEXLAR_PID"

# A handle that names no window (the settings' window gone before): the
# dialog opens on its own, centred on the screen.
start_vexlar /c:12345678
check "/c with a window that is gone opens the options dialog" wait_for 20 opened
check "with no owner" owned "owner 0 disabled"
finish
