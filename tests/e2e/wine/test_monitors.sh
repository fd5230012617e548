#!/usr/bin/env bash
# vexlar.scr /s under Wine on two monitors of different sizes: one topmost
# window per monitor, each covering its monitor with a scene of the
# monitor's own size.
#
# Wine reads the monitors from Xinerama here (with RandR off, since Xvfb's
# RandR has one output whatever monitors it is told of), and Xvfb's
# Xinerama puts every head at the screen's origin: the two monitors overlap.
# The larger monitor's scene is checked where only it reaches, below the
# smaller one, and the smaller one's where it lies on top.
source "$(dirname "$0")/lib.sh" "$1"
XVFB_OPTIONS=(+xinerama -extension RANDR)
start_xvfb 1280x1024 1280x800

monitors() { xdpyinfo -ext XINERAMA | awk '/head #/ {print $3 "+" $5}' | tr , + | sort | xargs; }
check "the X server has the two heads" test "$(monitors)" = "1280x1024+0+0 1280x800+0+0"

# The run's windows as Windows sees them (visible, top-level, untitled):
# WxH+X+Y, sorted.
saver_windows() { window_texts | awk '$1 == "\"\"" {sub(":", "", $3); print $3}' | sort | xargs; }
windows_are() { [ "$(saver_windows)" = "$1" ]; }

settings "picchoice= 8" "quantity=1" "centered=1" "speed=70" "musicchoice= 3" "message=0" \
  "background= 0"
torch_scenes "$E2E_TMP/small" 1280x800 0
torch_scenes "$E2E_TMP/large" 1280x1024 0
for n in 0 1 2; do
  convert "$E2E_TMP/large$n.png" -crop 1280x224+0+800 +repage "$E2E_TMP/below$n.png"
done

start_vexlar /s
check "one window per monitor, each covering its monitor" \
  wait_for 20 windows_are "1280x1024+0+0 1280x800+0+0"
check "the smaller monitor shows a scene of its own size: the torch at its centre" \
  wait_for 20 screen_shows 0 0 "$E2E_TMP"/small?.png
check "the larger monitor's scene goes on below it, tiled from its own corner" \
  wait_for 5 screen_shows 0 800 "$E2E_TMP"/below?.png
xdotool key space
check "a key ends the run on every monitor" wait_for 5 gone "$VEXLAR_PID"
check "no window of the run is left" wait_for 5 screen_black 1280x1024+0+0
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
