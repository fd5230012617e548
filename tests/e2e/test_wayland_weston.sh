#!/usr/bin/env bash
# weston, which has no layer-shell and no idle protocol, with two outputs:
# the saver covers each with a full-screen window showing the scene of the
# output's size, pixel for pixel (weston's own screenshots); the pointer
# moving does not end it, a key does. A headless weston takes no input, so
# this weston runs as a client of a headless sway, whose virtual keyboard
# and pointer reach it. With WAYLAND_DISPLAY naming no socket, a file, or a
# socket no compositor listens on, the program says the Wayland connection
# failed and why; the options dialog opens on weston.
source "$(dirname "$0")/wayland_lib.sh" "$1"
command -v weston >/dev/null || skip "weston is not installed"
command -v weston-screenshooter >/dev/null || skip "weston-screenshooter is not installed"
torch_settings 0

# What a broken WAYLAND_DISPLAY says, with no X display either.
touch "$XDG_RUNTIME_DIR/a-file"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
  "$XDG_RUNTIME_DIR/dead-socket"
while read -r name reason; do
  WAYLAND_DISPLAY=$name "$VEXLAR" /s >"$E2E_TMP/broken.txt" 2>&1
  status=$?
  check "WAYLAND_DISPLAY=$name: status 1" test "$status" = 1
  check "WAYLAND_DISPLAY=$name: the Wayland connection failed, $reason" \
    grep -q "the Wayland connection failed: .*$name.*: $reason" "$E2E_TMP/broken.txt"
done <<'CASES'
no-such-socket there is no such socket
a-file it is not a socket
dead-socket no compositor listens on it
CASES

start_sway
set_output HEADLESS-1 1400x600
WESTON_SOCKET=$XDG_RUNTIME_DIR/weston-test
weston --backend=wayland-backend.so --use-pixman --output-count=2 --width=640 --height=480 \
  --debug --no-config --idle-time=0 --socket="$WESTON_SOCKET" >"$E2E_TMP/weston.txt" 2>&1 &
E2E_PIDS+=($!)
wait_for 15 test -S "$WESTON_SOCKET" ||
  skip "weston cannot start here: $(tail -n 2 "$E2E_TMP/weston.txt" | tr '\n' ' ')"
SWAY_SOCKET=$WAYLAND_DISPLAY
# weston_shot FILE: both of weston's outputs side by side, as PNG.
weston_shot() {
  rm -f "$E2E_TMP"/shots/*.png
  mkdir -p "$E2E_TMP/shots"
  (cd "$E2E_TMP/shots" && WAYLAND_DISPLAY=$WESTON_SOCKET weston-screenshooter) &&
    mv "$E2E_TMP"/shots/*.png "$1"
}
# weston_shows X Y IMAGE...: weston's outputs show one of the images at (X, Y).
weston_shows() { weston_shot "$E2E_TMP/weston.png" && shot_shows "$E2E_TMP/weston.png" "$@"; }
torch_scenes "$E2E_TMP/scene" 640x480 0

# A keyboard on sway's seat for the whole run, as a desk has one: weston
# hands the keyboard to a new window only while its seat has one, and each
# key typed below comes from a virtual keyboard of its own that lives for
# that key only.
WAYLAND_DISPLAY=$SWAY_SOCKET wtype -s 120000 >/dev/null 2>&1 &
E2E_PIDS+=($!)
KEYBOARD=$!
sleep 1

export WAYLAND_DISPLAY=$WESTON_SOCKET
start_vexlar /s
check "the first output shows its scene, pixel for pixel" \
  wait_for 15 weston_shows 0 0 "$E2E_TMP"/scene?.png
check "the second output shows its own" weston_shows 640 0 "$E2E_TMP"/scene?.png
mkdir -p "$BUILD_DIR/tests/screenshots"
cp "$E2E_TMP/weston.png" "$BUILD_DIR/tests/screenshots/weston-saver.png"
WAYLAND_DISPLAY=$SWAY_SOCKET point_at 300,200
WAYLAND_DISPLAY=$SWAY_SOCKET point_at 900,300
check "moving the pointer does not end the run" stays_running 1 "$VEXLAR_PID"
WAYLAND_DISPLAY=$SWAY_SOCKET press space
check "a key ends the run, with status 0" ends_within 5 "$VEXLAR_PID"
check "nothing was said on stderr" test ! -s "$E2E_TMP/out.txt"
kill "$KEYBOARD"

WAYLAND_DEBUG=client start_vexlar /c
dialog_mapped() { grep -q 'set_title("Vexlar ScreenSaver Options")' "$E2E_TMP/out.txt"; }
check "the options dialog opens on weston" wait_for 15 dialog_mapped
check "and stays up" stays_running 1 "$VEXLAR_PID"
kill "$VEXLAR_PID"
finish
