#!/usr/bin/env bash
# One full-screen saver per display: while one runs, another /s or a start
# with no switch ends at once, quietly and without a window; the options
# dialog and the preview are never refused. The lock goes with its holder
# however it ends (a file left behind, whatever it holds, refuses nothing),
# and it still holds with no XDG_RUNTIME_DIR, in a private folder of its own.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
[ -x "$HOST_TOOL" ] || { echo "the host tool is missing: build the preview_host target"; exit 1; }
start_xvfb 800x600
lock_name=vexlar-${DISPLAY//[^A-Za-z0-9._-]/_}.lock

# The saver's background is on screen: its leaf tile at the top left corner.
leaf=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
covered() { [ "$(pixel 1 1)" = "$leaf" ]; }
uncovered() { ! covered; }

# refused ARGS...: while a saver runs, this start ends at once with status 0,
# makes and shows no window and prints nothing.
refused() {
  local from pid what="'vexlar $*'"
  [ $# -eq 0 ] && what="a start with no switch"
  from=$(windows_log_end)
  "$VEXLAR" "$@" >"$E2E_TMP/second.txt" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  check "$what ends at once with status 0 while a saver runs" ends_within 3 "$pid"
  check "$what neither makes nor shows a window" test "$(windows_seen_since "$from")" = 0
  check "$what prints nothing" test ! -s "$E2E_TMP/second.txt"
}

check "the window listener hears windows made" watch_windows

# A lock file such as a start killed halfway, an older version or another
# program may have left.
printf 'garbage\0\377 12345\n' >"$XDG_RUNTIME_DIR/$lock_name"
start_vexlar /s
check "a lock file holding garbage does not refuse /s" wait_for 5 covered
check "the saver runs on" stays_running 1 "$VEXLAR_PID"
first=$VEXLAR_PID

refused /s
refused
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
check "the lock file stays in place after a clean end" test -f "$XDG_RUNTIME_DIR/$lock_name"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"

# No runtime folder: the lock lives in a folder of the user's own under
# TMPDIR, and still keeps a second saver out.
unset XDG_RUNTIME_DIR
export TMPDIR=$E2E_TMP/tmp
mkdir -p "$TMPDIR"
wait_for 5 uncovered
start_vexlar /s
check "with XDG_RUNTIME_DIR unset the saver runs" wait_for 5 covered
refused /s
check "the first goes on" running "$VEXLAR_PID"
own=$TMPDIR/vexlar-$(id -u)
check "the lock lies in a folder only its owner can use" \
  test -f "$own/$lock_name" -a "$(stat -c '%a %u' "$own")" = "700 $(id -u)"
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends it" wait_for 2 gone "$VEXLAR_PID"
finish
