#!/usr/bin/env bash
# A screen of 30-bit colour (ten bits a channel): the full-screen saver and
# hack mode's -root draw there as on any true-colour screen, each pixel
# converted to the screen's format; what the screen shows, read back to 8
# bits a channel, is exactly what the pictures give.
source "$(dirname "$0")/lib.sh" "$1"
unset XSCREENSAVER_WINDOW
DATA=$(dirname "$VEXLAR")/data
XVFB_DEPTH=30 start_xvfb 800x600
check "the screen has 30-bit colour" bash -c "xdpyinfo | grep -q 'depth of root window: *30 planes'"
# The torch in the middle of the tiled background.
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 0\nspeed=70\nmusicchoice= 0\nmessage=0\n' \
  >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
torch_scenes "$E2E_TMP/s" 800x600 0
# scene_shows: the screen is one of the three frames. The screen keeps ten
# bits a channel and the screenshot's way back to eight may round a level
# down, so each pixel may differ by that much (a frame's neighbours differ
# in a thousand pixels far more).
scene_shows() {
  local frame
  import -window root "$E2E_TMP/shot.png" 2>/dev/null || return 1
  for frame in "$E2E_TMP"/s?.png; do
    [ "$(compare -metric AE -fuzz 0.4% "$E2E_TMP/shot.png" "$frame" null: 2>&1)" = 0 ] && return 0
  done
  return 1
}

start_vexlar /s
check "the full-screen saver shows its scene exactly" wait_for 10 scene_shows
xdotool key space
check "a key ends it with status 0" ends_within 5 "$VEXLAR_PID"
check "it said nothing" test ! -s "$E2E_TMP/out.txt"

start_vexlar -root
check "-root draws its scene into the root window exactly" wait_for 10 scene_shows
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends it with status 0" ends_within 5 "$VEXLAR_PID"
check "it said nothing" test ! -s "$E2E_TMP/out.txt"
finish
