#!/usr/bin/env bash
# One full-screen saver per display: while one runs, another /s or a start
# with no switch ends at once, quietly and without a window, however its
# DISPLAY spells the display (":N", ":N.0", "unix:N") and whatever its
# XDG_RUNTIME_DIR says; the options dialog and the preview are never
# refused. The lock lives in one private folder per user, /run/user/UID or
# else /tmp/vexlar-UID, and goes with its holder however it ends (a file left
# behind, whatever it holds, refuses nothing).
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
[ -x "$HOST_TOOL" ] || { echo "the host tool is missing: build the preview_host target"; exit 1; }
start_xvfb 800x600
number=${DISPLAY#:}
lock_name=vexlar-_$number.lock

# The user's lock folder: the system's runtime folder when it is the user's
# own and closed to others, else one of the program's own under /tmp.
uid=$(id -u)
LOCK_DIR=/run/user/$uid
if [ -L "$LOCK_DIR" ] || [ ! -d "$LOCK_DIR" ] ||
  [ "$(stat -c '%u' "$LOCK_DIR")" != "$uid" ] || [ "$(( 0$(stat -c '%a' "$LOCK_DIR") & 077 ))" != 0 ]; then
  LOCK_DIR=/tmp/vexlar-$uid
fi
# The file stays after every saver (by design); the display is this test's.
trap 'e2e_cleanup; rm -f "$LOCK_DIR/$lock_name"' EXIT

# The saver's background is on screen: its leaf tile at the top left corner.
leaf=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
covered() { [ "$(pixel 1 1)" = "$leaf" ]; }
uncovered() { ! covered; }

# refused ARGS...: while a saver runs, this start ends at once with status 0,
# makes and shows no window and prints nothing. AS (an array) changes its
# environment, as env's arguments.
AS=()
refused() {
  local from pid what="'vexlar $*'"
  [ $# -eq 0 ] && what="a start with no switch"
  [ ${#AS[@]} -gt 0 ] && what="$what with ${AS[*]}"
  from=$(windows_log_end)
  env "${AS[@]}" "$VEXLAR" "$@" >"$E2E_TMP/second.txt" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  check "$what ends at once with status 0 while a saver runs" ends_within 3 "$pid"
  check "$what neither makes nor shows a window" test "$(windows_seen_since "$from")" = 0
  check "$what prints nothing" test ! -s "$E2E_TMP/second.txt"
}

check "the window listener hears windows made" watch_windows

# A lock file such as a start killed halfway, an older version or another
# program may have left.
mkdir -p -m 700 "$LOCK_DIR"
printf 'garbage\0\377 12345\n' >"$LOCK_DIR/$lock_name"
start_vexlar /s
check "a lock file holding garbage does not refuse /s" wait_for 5 covered
check "the saver runs on" stays_running 1 "$VEXLAR_PID"
first=$VEXLAR_PID

refused /s
refused
# The same display under every spelling, and from another environment.
for spelling in "DISPLAY=:$number.0" "DISPLAY=unix:$number" "DISPLAY=unix:$number.0" \
  "XDG_RUNTIME_DIR=$E2E_TMP" "-u XDG_RUNTIME_DIR"; do
  read -r -a AS <<<"$spelling"
  refused /s
done
AS=()
check "the first saver goes on" running "$first"

# The options dialog and the preview never take the lock.
"$VEXLAR" /c >/dev/null 2>&1 &
dialog=$!
E2E_PIDS+=("$dialog")
check "/c opens the options dialog while a saver runs" \
  wait_for 10 xdotool search --name '^Vexlar ScreenSaver Options$'
check "and stays open" running "$dialog"
kill -9 "$dialog"
wait "$dialog" 2>/dev/null

start_host --at 100,80
"$VEXLAR" /p "$HOST" >/dev/null 2>&1 &
preview=$!
E2E_PIDS+=("$preview")
check "/p shows the preview while a saver runs" \
  wait_for 5 bash -c "xwininfo -id $HOST -tree | grep -q '\"Preview\"'"
echo destroy >&"$HOST_IN"
check "and ends with its host" ends_within 2 "$preview"
check "the first saver still goes on" running "$first"

# Killed outright, the holder leaves its lock file with nothing in the way.
kill -9 "$first"
wait "$first" 2>/dev/null
wait_for 5 uncovered
start_vexlar /s
check "after the first saver is killed, a new /s covers the screen" wait_for 5 covered
check "and runs on" stays_running 2 "$VEXLAR_PID"
xdotool key space
check "a key ends it" wait_for 2 gone "$VEXLAR_PID"
check "the lock file stays in place after a clean end" test -f "$LOCK_DIR/$lock_name"
check "the lock lies in a folder only its owner can use" \
  test "$(( 0$(stat -c '%a' "$LOCK_DIR") & 077 ))" = 0 -a "$(stat -c '%u' "$LOCK_DIR")" = "$uid"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"

# Started the other way round: no runtime folder and the long spelling
# first; a plain /s from a session that has both is refused.
wait_for 5 uncovered
DISPLAY=unix:$number.0 XDG_RUNTIME_DIR='' start_vexlar /s
check "with XDG_RUNTIME_DIR empty and DISPLAY unix:$number.0 the saver runs" wait_for 5 covered
refused /s
check "the first goes on" running "$VEXLAR_PID"
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends it" wait_for 2 gone "$VEXLAR_PID"

# On a display of two screens each screen is one to cover: ":N" and ":N.0"
# are the first, ":N.1" the second, with a saver of its own.
first_lock=$lock_name
start_xvfb 800x600 800x600
number=${DISPLAY#:}
lock_name=vexlar-_$number.lock
trap 'e2e_cleanup; rm -f "$LOCK_DIR/$first_lock" "$LOCK_DIR/$lock_name" "$LOCK_DIR/vexlar-_$number.1.lock"' EXIT
start_vexlar /s
first=$VEXLAR_PID
check "a saver covers the first screen of two" wait_for 5 covered
DISPLAY=:$number.1 start_vexlar /s
DISPLAY=:$number.1 check "a saver started on the second screen covers it" wait_for 5 covered
check "and runs on beside the first" stays_running 1 "$VEXLAR_PID"
for spelling in ":$number.1" "unix:$number.1" ":$number" ":$number.0"; do
  DISPLAY=$spelling "$VEXLAR" /s >"$E2E_TMP/second.txt" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  check "a second saver on $spelling ends at once with status 0" ends_within 3 "$pid"
done
check "the first screen's saver goes on" running "$first"
check "and the second's" running "$VEXLAR_PID"
finish
