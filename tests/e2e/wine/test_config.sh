#!/usr/bin/env bash
# vexlar.scr /c under Wine: the options dialog of ../scenarios/config.sh,
# its settings written to %APPDATA%\Vexlar\Orvane.ini. With no argument
# (Explorer's "Configure") it is the same dialog; started as the Screen
# Saver settings start it, with "/c:HWND", it is theirs: owned by their
# window, which takes no input until the dialog is closed, centred over it,
# and not opened twice.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
source "$(dirname "$0")/../scenarios/config.sh"

# As Explorer's "Configure" starts it: with no argument at all.
start_vexlar
check "no argument opens the options dialog" wait_for 20 dialog_shown
dialog_key alt+c
check "Alt+C (Cancel) ends it" wait_for 10 gone "$VEXLAR_PID"

# As the Screen Saver settings start it: "/c:" and the handle of their
# window, in whatever case. The dialog is theirs: owned by their window,
# modal to it, centred over it. Cancel ends it without writing, and their
# window takes input again.
written=$(md5sum <"$SETTINGS")
start_host_window --size 500x400 --at 150,100
start_vexlar "/C:$HOST"
check "/C:HWND opens the options dialog" wait_for 20 dialog_shown
# owned LINE: what Windows says of the dialog's owner is that line.
owned() { wine "$HOST_WINDOW" --owner "$OPTIONS_TITLE" 2>/dev/null | tr -d '\r' | grep -qx "$1"; }
check "owned by that window, which takes no input meanwhile" owned "owner $HOST disabled"
read -r client w h x y < <(dialog_geometry)
check "centred over that window" \
  test $(((2 * x + w - 2 * 150 - 500) ** 2 <= 1 && (2 * y + h - 2 * 100 - 400) ** 2 <= 1)) -eq 1
first=$VEXLAR_PID
# Asked again meanwhile (the settings' window cannot be clicked, but a
# program may ask): the dialog that shows stays the only one.
start_vexlar "/c:$HOST"
check "a second /c:HWND ends at once" wait_for 20 gone "$VEXLAR_PID"
check "leaving the one dialog" test "$(dialogs_shown)" = 1
check "which still runs" running "$first"
dialog_key alt+c
check "Alt+C (Cancel) ends the program" wait_for 10 gone "$first"
check "and leaves the settings as they were" test "$(md5sum <"$SETTINGS")" = "$written"
echo state >&"$HOST_IN"
check "the settings' window takes input again" wait_for 10 host_said enabled
echo close >&"$HOST_IN"

# The settings' window goes while the dialog shows: the dialog stays, and
# is left as ever.
start_host_window --size 500x400 --at 150,100
start_vexlar "/c:$HOST"
check "/c:HWND opens the options dialog again" wait_for 20 dialog_shown
echo close >&"$HOST_IN"
check "its window goes" wait_for 10 gone "$HOST_PID"
check "the dialog stays" stays_running 2 "$VEXLAR_PID"
dialog_key alt+c
check "and Alt+C (Cancel) ends it" wait_for 10 gone "$VEXLAR_PID"

# A handle that names no window (the settings' window gone before): the
# dialog opens on its own, centred on the screen.
start_vexlar /c:12345678
check "/c with a window that is gone opens the options dialog" wait_for 20 dialog_shown
check "with no owner" owned "owner 0 disabled"
finish
