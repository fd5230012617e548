#!/usr/bin/env bash
# Vexlar's own idle watcher on X11, through the X server's screen-saver
# extension: the saver starts after the wait and ends on a key; one watcher
# a display; an X server without the extension (Xwayland has none) is told
# on stderr, status 1.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 3\nspeed=70\nmusicchoice= 3\n' \
  >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"

XVFB_OPTIONS=(-extension MIT-SCREEN-SAVER)
start_xvfb 640x480
"$VEXLAR" --idle 1 >"$E2E_TMP/refused.txt" 2>&1
check "without the extension the watcher ends with status 1" test $? = 1
check "saying why" grep -q "tells no idle time" "$E2E_TMP/refused.txt"
kill "${E2E_PIDS[@]}" 2>/dev/null
E2E_PIDS=()

# The watcher's shortest wait is a minute; the tests' build of the program
# waits a sixth of it, so that the test need not sleep through it.
export VEXLAR_TEST_TIME_DIVISOR=6
WAIT=10
XVFB_OPTIONS=()
start_xvfb 640x480
torch_scenes "$E2E_TMP/scene" 640x480 3
# input: the pointer moves, as a user's would; the X server's idle time
# starts anew.
input() { xdotool mousemove 10 10 mousemove 20 20; }
input
"$VEXLAR" --idle 1 >"$E2E_TMP/watcher.txt" 2>&1 &
WATCHER=$!
E2E_PIDS+=("$WATCHER")
# Once the first holds the display's watcher lock (it keeps the file open).
holds_lock() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'vexlar-idle'; }
check "the watcher takes the display's watcher lock" wait_for 10 holds_lock "$WATCHER"
# Half the wait after the last input nothing shows; the other half is room
# for a busy machine to look.
input
check "nothing shows before the wait is over" stays_running $((WAIT / 2)) "$WATCHER"
check "the screen is not covered yet" screen_black 640x480+0+0
check "the watcher starts the saver after the wait without input" \
  wait_for $((WAIT * 2)) screen_shows 0 0 "$E2E_TMP"/scene?.png
SAVER=$(pgrep -n -f -x "vexlar /s")
check "the saver is the watcher's own child" test "$(ps -o ppid= -p "${SAVER:-0}" | tr -d ' ')" = "$WATCHER"
DISPLAY=unix$DISPLAY.0 timeout $((5 * E2E_STRETCH)) "$VEXLAR" --idle 1 >"$E2E_TMP/second.txt" 2>&1
check "a second watcher on the display, however DISPLAY spells it, ends at once" test $? = 0
check "saying why" grep -q "an idle watcher runs on this display already" "$E2E_TMP/second.txt"
kill -TERM "$WATCHER"
check "SIGTERM ends the watcher" ends_within 3 "$WATCHER"
check "and the saver it started" wait_for 3 gone "$SAVER"
check "the watcher said nothing" test ! -s "$E2E_TMP/watcher.txt"
finish
