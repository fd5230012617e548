#!/usr/bin/env bash
# Started while no output is active (a closed lid, every monitor in power
# saving): the saver covers the whole X screen, shows itself and ends at the
# first key, as always; it never waits unseen.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
start_xvfb 1024x768
# The output switched off, the screen keeping its size.
xrandr --fb 1024x768 --output screen --off >/dev/null 2>&1
check "the X server reports no monitor" bash -c "xrandr --listmonitors | grep -q 'Monitors: 0'"

tile=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
# The tile's pixel (1, 1) repeats every 141 x 124 pixels, up to the far corner.
covers_all() { [ "$(pixel 988 870)" = "$tile" ] 2>/dev/null || [ "$(pixel 847 621)" = "$tile" ]; }

start_vexlar /s
check "the background covers the whole screen" wait_for 5 covers_all
check "its window is mapped at the screen's size" wait_for 5 bash -c "
  for w in \$(xdotool search --all --onlyvisible --pid $VEXLAR_PID 2>/dev/null); do
    xwininfo -id \$w | grep -q 'Width: 1024' && xwininfo -id \$w | grep -q 'Height: 768' && exit 0
  done; exit 1"
xdotool key Escape
check "a key ends it" wait_for 3 gone "$VEXLAR_PID"
finish
