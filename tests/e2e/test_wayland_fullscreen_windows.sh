#!/usr/bin/env bash
# The saver's full-screen windows, the shell of compositors without
# layer-shell, on a headless sway told to keep layer-shell from the saver
# (where screenshots are exact): one full-screen window a output, each with
# the scene of its output's size, pixel for pixel at scale 2 as at scale 1;
# the pointer moving does not end the run, a key does. The options dialog's
# picture is opaque there.
source "$(dirname "$0")/wayland_lib.sh" "$1"
# The compositor's wallpaper is magenta, which no scene and no dialog has:
# whatever lets it through is see-through (a picture with a zero alpha adds
# the magenta to its own colours).
start_sway "output * bg #ff00ff solid_color"

# The options dialog's picture, over the magenta wallpaper: none of it
# shows through the dialog.
set_output HEADLESS-1 1024x768 1 0,0
# dialog_area: the dialog's rectangle on the output, "WxH+X+Y".
dialog_area() {
  swaymsg -r -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("pid") and n.get("visible"):
        r = n["rect"]
        print("%dx%d+%d+%d" % (r["width"], r["height"], r["x"], r["y"]))
    for c in n.get("nodes", []) + n.get("floating_nodes", []): walk(c)
walk(json.load(sys.stdin))' | head -n 1
}
dialog_drawn() {
  AREA=$(dialog_area)
  [ -n "$AREA" ] && grab HEADLESS-1 "$E2E_TMP/dialog.ppm" &&
    [ "$(convert "$E2E_TMP/dialog.ppm" -crop "$AREA" +repage -fuzz 30% -fill black \
      +opaque '#ff00ff' -format '%[fx:mean]' info:)" = 0 ]
}
start_vexlar /c
dialog_open() { [ -n "$(dialog_area)" ]; }
check "the options dialog opens" wait_for 15 dialog_open
# A see-through picture lets magenta into the dialog's rectangle, once it
# is drawn: none shows as long as the dialog is watched.
stays_opaque() {
  local i
  for i in $(seq 20); do
    dialog_drawn || return 1
    sleep 0.2
  done
}
check "no wallpaper shows through the dialog or its picture" stays_opaque
keep_shot HEADLESS-1 wayland-options-opaque
kill "$VEXLAR_PID" 2>/dev/null
wait "$VEXLAR_PID" 2>/dev/null

two_outputs 1280x960 2 0,0 800x600 1 640,0
torch_settings 0
torch_scenes "$E2E_TMP/first" 1280x960 0
torch_scenes "$E2E_TMP/second" 800x600 0

# fullscreen_windows: the saver's windows as sway holds them, "OUTPUT WxH"
# in layout units, one a line, for those that are full-screen.
fullscreen_windows() {
  swaymsg -r -t get_tree | python3 -c '
import json, sys
def walk(n, output=None):
    if n.get("type") == "output": output = n["name"]
    if n.get("app_id") == "vexlar" and n.get("fullscreen_mode") == 1:
        r = n["rect"]
        print("%s %dx%d" % (output, r["width"], r["height"]))
    for c in n.get("nodes", []) + n.get("floating_nodes", []): walk(c, output)
walk(json.load(sys.stdin))' | sort
}
windows_are() { [ "$(fullscreen_windows | xargs)" = "$1" ]; }

export VEXLAR_TEST_WITHOUT_LAYER_SHELL=1
start_vexlar /s
check "one full-screen window on each output, at the output's size" \
  wait_for 10 windows_are "HEADLESS-1 640x480 $SECOND 800x600"
check_scenes "the output at scale 2 shows its scene at its device pixels, pixel for pixel" \
  wayland-windows-scale2 wayland-windows-second
point_at 300,200
point_at 900,400
check "moving the pointer does not end the run" stays_running 1 "$VEXLAR_PID"
press space
check "a key ends the run" ends_within 3 "$VEXLAR_PID"
check "nothing was said on stderr" test ! -s "$E2E_TMP/out.txt"

finish
