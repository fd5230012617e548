#!/usr/bin/env bash
# The password mode only says that the desktop's own lock does that job,
# then ends; it changes no settings.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb 800x600
start_vexlar /a 1234
check "a message box appears" wait_for 5 xdotool search --name '^Vexlar$'
box=$(xdotool search --name '^Vexlar$' | head -1)
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key --window "$box" Return
check "the program ends after OK" wait_for 3 gone "$VEXLAR_PID"
check "no settings file was written" test ! -e "$XDG_CONFIG_HOME/vexlar/Orvane.ini"
finish
