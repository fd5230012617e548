#!/usr/bin/env bash
# Vexlar's own idle watcher on X11, through the X server's screen-saver
# extension: the saver starts after the wait and ends on a key; one watcher
# a display screen; an X server without the extension (Xwayland has none) is
# told on stderr, status 1, and so is an X server that goes away. The saver
# started is the program installed at the watcher's path, also after an
# upgrade replaced it, and it never outlives its watcher.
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

# holds_lock PID: the watcher holds the display's watcher lock (it keeps the
# file open); lock_file PID: that file.
lock_file() { for fd in /proc/"$1"/fd/*; do readlink "$fd"; done 2>/dev/null | grep 'vexlar-idle'; }
holds_lock() { lock_file "$1" >/dev/null; }

# A watcher whose X server goes away ends at once rather than at its next
# check a minute later, and leaves the display's watcher lock to the next
# session.
XVFB_OPTIONS=()
start_xvfb 640x480
XVFB=${E2E_PIDS[-1]}
"$VEXLAR" --idle 1 >"$E2E_TMP/lost.txt" 2>&1 &
WATCHER=$!
E2E_PIDS+=("$WATCHER")
check "a watcher takes the display's watcher lock" wait_for 10 holds_lock "$WATCHER"
LOCK=$(lock_file "$WATCHER")
kill -9 "$XVFB"
check "a watcher whose X server dies ends at once with status 1" ends_with 10 1 "$WATCHER"
check "saying so in one line" test "$(wc -l <"$E2E_TMP/lost.txt")" = 1
check "that the connection was lost" grep -q "connection to the display was lost" "$E2E_TMP/lost.txt"
check "its watcher lock is free" flock -n "$LOCK" true

# A display of two screens: each screen has a watcher and a saver of its
# own. The first screen's watcher runs from a copy of the program that is
# replaced during the wait, as a package upgrade replaces it (a new file
# renamed over the old); the saver it starts afterwards is the new program.
# The watcher's shortest wait is a minute; the tests' build of the program
# waits a sixth of it, so that the test need not sleep through it.
export VEXLAR_TEST_TIME_DIVISOR=6
WAIT=10
start_xvfb 640x480 640x480
SCREEN1=$DISPLAY.1
torch_scenes "$E2E_TMP/scene" 640x480 3
# input: the pointer moves, as a user's would; the X server's idle time
# starts anew.
input() { xdotool mousemove 10 10 mousemove 20 20; }
input
mkdir "$E2E_TMP/bin"
cp "$VEXLAR" "$E2E_TMP/bin/vexlar"
"$E2E_TMP/bin/vexlar" --idle 1 >"$E2E_TMP/watcher.txt" 2>&1 &
WATCHER=$!
E2E_PIDS+=("$WATCHER")
DISPLAY=$SCREEN1 "$VEXLAR" --idle 1 >"$E2E_TMP/watcher1.txt" 2>&1 &
WATCHER1=$!
E2E_PIDS+=("$WATCHER1")
check "the watcher takes the display's watcher lock" wait_for 10 holds_lock "$WATCHER"
check "the second screen's watcher takes a lock of its own" wait_for 10 holds_lock "$WATCHER1"
printf '#!/bin/bash\necho "$*" >>%q\nexec -a vexlar %q "$@"\n' "$E2E_TMP/upgraded.txt" "$VEXLAR" \
  >"$E2E_TMP/bin/vexlar.new"
chmod 755 "$E2E_TMP/bin/vexlar.new"
mv "$E2E_TMP/bin/vexlar.new" "$E2E_TMP/bin/vexlar"
# Half the wait after the last input nothing shows; the other half is room
# for a busy machine to look.
input
check "nothing shows before the wait is over" stays_running $((WAIT / 2)) "$WATCHER"
check "the screen is not covered yet" screen_black 640x480+0+0
check "the watcher starts the saver after the wait without input" \
  wait_for $((WAIT * 2)) screen_shows 0 0 "$E2E_TMP"/scene?.png
check "the program that replaced the watcher's own is the one started" \
  grep -qx '/s' "$E2E_TMP/upgraded.txt"
DISPLAY=$SCREEN1 check "and the second screen's watcher starts a saver there" \
  wait_for $((WAIT * 2)) screen_shows 0 0 "$E2E_TMP"/scene?.png
DISPLAY=unix$DISPLAY.0 timeout $((5 * E2E_STRETCH)) "$VEXLAR" --idle 1 >"$E2E_TMP/second.txt" 2>&1
check "a second watcher on the display, however DISPLAY spells it, ends at once" test $? = 0
check "saying why" grep -q "an idle watcher runs on this display already" "$E2E_TMP/second.txt"
# saver_runs PID, saver_ends SECONDS PID: of a saver that was found.
saver_runs() { [ -n "$1" ] && running "$1"; }
saver_ends() { [ -n "$2" ] && wait_for "$1" gone "$2"; }
SAVER=$(pgrep -P "$WATCHER" -f -x "vexlar /s")
SAVER1=$(pgrep -P "$WATCHER1" -f -x "vexlar /s")
check "the saver is the watcher's own child" test -n "$SAVER"
check "each screen's saver is its own watcher's child" test -n "$SAVER1"
# A watcher killed outright takes its saver with it: nothing is left
# covering the screen with no watcher to answer for it.
kill -9 "$WATCHER1"
wait "$WATCHER1" 2>/dev/null
check "the saver of a watcher killed outright ends" saver_ends 10 "$SAVER1"
DISPLAY=$SCREEN1 check "and its screen is uncovered" wait_for 10 screen_black 640x480+0+0
check "the first screen's saver goes on" saver_runs "$SAVER"
kill -TERM "$WATCHER"
check "SIGTERM ends the watcher" ends_within 3 "$WATCHER"
check "and the saver it started" saver_ends 3 "$SAVER"
check "the watcher said nothing" test ! -s "$E2E_TMP/watcher.txt"
finish
