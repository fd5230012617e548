#!/usr/bin/env bash
# X11 is the last resort on a Wayland desktop: with WAYLAND_DISPLAY naming a
# compositor that has gone (a socket no one listens on) and an X display (an
# Xvfb here), the full-screen saver says in one line on stderr why the
# Wayland connection failed and runs on the X display as ever; the options
# dialog opens there too.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 3\nspeed=70\nmusicchoice= 3\n' \
  >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
  "$XDG_RUNTIME_DIR/wayland-gone"
export WAYLAND_DISPLAY=wayland-gone
start_xvfb 640x480
torch_scenes "$E2E_TMP/scene" 640x480 3

start_vexlar /s
check "the saver runs on the X display" wait_for 10 screen_shows 0 0 "$E2E_TMP"/scene?.png
check "saying once why the Wayland connection failed" \
  test "$(grep -c 'the Wayland connection failed: .*wayland-gone.*no compositor listens' \
    "$E2E_TMP/out.txt")" = 1
check "and nothing else" test "$(wc -l <"$E2E_TMP/out.txt")" = 1
xdotool key space
check "a key ends it" ends_within 3 "$VEXLAR_PID"
"$VEXLAR" /c >"$E2E_TMP/dialog.txt" 2>&1 &
DIALOG=$!
E2E_PIDS+=("$DIALOG")
check "the options dialog opens on the X display" wait_for 10 xdotool search --name 'Vexlar ScreenSaver Options'
finish
