#!/usr/bin/env bash
# A Wayland compositor without layer-shell (GNOME's Wayland session is one;
# a headless weston stands in for it here): the full-screen saver says in one
# line on stderr that it runs through Xwayland, and runs on the X display
# (an Xvfb here) as ever.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
command -v weston >/dev/null || { echo "SKIPPED: weston is not installed"; exit 0; }
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 3\nspeed=70\nmusicchoice= 3\n' \
  >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
weston --backend=headless-backend.so --socket="$XDG_RUNTIME_DIR/wayland-test" --idle-time=0 \
  --no-config >"$E2E_TMP/weston.txt" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 test -S "$XDG_RUNTIME_DIR/wayland-test" ||
  { echo "SKIPPED: weston cannot start here: $(tail -n 2 "$E2E_TMP/weston.txt" | tr '\n' ' ')"; exit 0; }
export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/wayland-test
start_xvfb 640x480
torch_scenes "$E2E_TMP/scene" 640x480 3

start_vexlar /s
check "the saver runs on the X display" wait_for 10 screen_shows 0 0 "$E2E_TMP"/scene?.png
check "saying once that it runs through Xwayland" \
  test "$(grep -c 'no layer-shell, so the saver runs through Xwayland' "$E2E_TMP/out.txt")" = 1
check "and nothing else" test "$(wc -l <"$E2E_TMP/out.txt")" = 1
xdotool key space
check "a key ends it" ends_within 3 "$VEXLAR_PID"
"$VEXLAR" /c >"$E2E_TMP/dialog.txt" 2>&1 &
DIALOG=$!
E2E_PIDS+=("$DIALOG")
check "the options dialog opens on the X display" wait_for 10 xdotool search --name 'Vexlar ScreenSaver Options'
check "without a word" test ! -s "$E2E_TMP/dialog.txt"
finish
