#!/usr/bin/env bash
# vexlar.scr /a HWND under Wine: current Windows protects the session at its
# own logon screen, so the password mode shows one plain box that says so,
# owned by the window that asked, and ends when it is answered. It changes
# no settings and takes nothing from its owner.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb 800x600
start_host_window --size 300x200 --at 50,50

# box: the line Windows gives for a visible window of ours that is not the
# host: its title, client size and the texts in it.
box() { window_texts | grep -v '^"Vexlar test host"'; }
a_box() { [ -n "$(box)" ]; }

start_vexlar /a "$HOST"
check "a box appears" wait_for 20 a_box
shown=$(box)
echo "the box: $shown"
check "only one" test "$(wc -l <<<"$shown")" = 1
check "it says that Windows looks after the session" grep -qi 'windows' <<<"$shown"
small() { [[ $shown =~ \"\ ([0-9]+)x([0-9]+)\  ]] && ((BASH_REMATCH[1] < 800 && BASH_REMATCH[2] < 600)); }
check "it is a small box, not a screen-sized window" small
title=$(sed 's/^"\([^"]*\)".*/\1/' <<<"$shown")
win=$(x_window "$title")
check "its X window is found by its title \"$title\"" test -n "$win"
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key Return
check "Enter answers it and the program ends" wait_for 10 gone "$VEXLAR_PID"
check "the owner window lives on" running "$HOST_PID"
check "no settings file was written" test ! -e "$SETTINGS"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
