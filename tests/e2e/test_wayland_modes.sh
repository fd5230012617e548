#!/usr/bin/env bash
# The other modes on a headless sway: an output at scale 2 shows the scene
# at its device pixels, pictures pixel for pixel; the options dialog opens
# natively at its own size, floating; the preview and hack mode, which draw
# into X11 windows, say so and end with status 1 (-root without a
# framework's window is wallpaper mode, tested on its own).
source "$(dirname "$0")/wayland_lib.sh" "$1"
start_sway
set_output HEADLESS-1 1280x960 2
torch_settings 0
torch_scenes "$E2E_TMP/scene" 1280x960 0
check "the output at scale 2 is grabbed at its device pixels" \
  test "$(output_size HEADLESS-1)" = 1280x960
start_vexlar /s
check "at scale 2 the scene fills the device pixels, pictures pixel for pixel" \
  wait_for 10 output_shows HEADLESS-1 0 0 "$E2E_TMP"/scene?.png
keep_shot HEADLESS-1 wayland-scale2
press space
check "a key ends the run" ends_within 3 "$VEXLAR_PID"

for mode in "/p 1234" "-root" "--window-id 0x400001"; do
  # shellcheck disable=SC2086
  XSCREENSAVER_WINDOW=0x400001 "$VEXLAR" $mode >"$E2E_TMP/refused.txt" 2>&1
  status=$?
  check "'$mode' ends with status 1" test "$status" = 1
  check "'$mode' says it needs an X11 window" grep -q "X11 window" "$E2E_TMP/refused.txt"
done

# The options dialog, natively on Wayland: a floating window of the dialog's
# own size, not tiled over the output.
set_output HEADLESS-1 1024x768 1
# dialog_rect: the dialog's place and size in the compositor's layout, as
# "floating WxH", once it has one.
dialog_rect() {
  swaymsg -r -t get_tree | python3 -c '
import json, sys
def walk(n, floating=False):
    if n.get("pid") and n.get("visible"):
        r = n["window_rect"]
        print("%s %dx%d" % ("floating" if floating else "tiled", r["width"], r["height"]))
    for c in n.get("nodes", []): walk(c, floating)
    for c in n.get("floating_nodes", []): walk(c, True)
walk(json.load(sys.stdin))'
}
dialog_floats() { dialog_rect | grep -q '^floating '; }
start_vexlar /c
check "the options dialog opens, floating" wait_for 15 dialog_floats
rect=$(dialog_rect)
size=${rect#floating }
width=${size%x*} height=${size#*x}
check "at its own size, smaller than the output ($size)" \
  test "$width" -gt 300 -a "$width" -lt 1024 -a "$height" -gt 200 -a "$height" -lt 768
shows_something() { ! output_black HEADLESS-1; }
check "the dialog is drawn" wait_for 5 shows_something
keep_shot HEADLESS-1 wayland-options-dialog
press Escape
kill "$VEXLAR_PID" 2>/dev/null
finish
