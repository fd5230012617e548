#!/usr/bin/env bash
# Started when the user is idle, on a headless sway: by swayidle, and by
# Vexlar's own watcher (--idle), which sway 1.7 serves through
# org_kde_kwin_idle. The watcher starts the saver after the wait, the saver
# ends on a key, the watcher waits again and starts it again; one watcher a
# display; SIGTERM ends the watcher and the saver it started.
source "$(dirname "$0")/wayland_lib.sh" "$1"
start_sway
set_output HEADLESS-1 800x600
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 3\nspeed=70\nmusicchoice= 3\n' >"$SETTINGS"
torch_scenes "$E2E_TMP/scene" 800x600 3
saver_shows() { output_shows HEADLESS-1 0 0 "$E2E_TMP"/scene?.png; }

# swayidle runs the saver after two idle seconds and waits for it (-w).
swayidle -w timeout 2 "$VEXLAR /s" >"$E2E_TMP/swayidle.txt" 2>&1 &
SWAYIDLE=$!
E2E_PIDS+=("$SWAYIDLE")
check "swayidle starts the saver when the user is idle" wait_for 10 saver_shows
press Escape
check "a key ends the run swayidle started" wait_for 5 output_black HEADLESS-1
kill "$SWAYIDLE"
wait "$SWAYIDLE" 2>/dev/null

# The watcher's shortest wait is a minute; the tests' build of the program
# waits a sixth of it, so that the test need not sleep through it.
export VEXLAR_TEST_TIME_DIVISOR=6
WAIT=10
"$VEXLAR" --idle 1 >"$E2E_TMP/watcher.txt" 2>&1 &
WATCHER=$!
E2E_PIDS+=("$WATCHER")
# Once the first holds the display's watcher lock (it keeps the file open).
holds_lock() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'vexlar-idle'; }
check "the watcher takes the display's watcher lock" wait_for 10 holds_lock "$WATCHER"
# The pointer moves, and the compositor's idle time starts anew. Half the
# wait after that nothing shows; the other half is room for a busy machine
# to look.
point_at 10,10
point_at 20,20
check "nothing shows before the wait is over" stays_running $((WAIT / 2)) "$WATCHER"
check "no saver yet" output_black HEADLESS-1
check "the watcher starts the saver after the wait without input" wait_for $((WAIT * 2)) saver_shows
check "a second watcher on the display ends at once" timeout $((5 * E2E_STRETCH)) "$VEXLAR" --idle 1
press space
check "a key ends that run" wait_for 5 output_black HEADLESS-1
check "the watcher goes on" running "$WATCHER"
check "and starts the saver again after another idle wait" wait_for $((WAIT * 2)) saver_shows
kill -TERM "$WATCHER"
check "SIGTERM ends the watcher" ends_within 3 "$WATCHER"
check "and the saver it started" wait_for 3 output_black HEADLESS-1
check "the watcher said nothing" test ! -s "$E2E_TMP/watcher.txt"
finish
