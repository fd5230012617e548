#!/usr/bin/env bash
# A signal to end (SIGTERM, SIGINT, SIGHUP) that comes in the program's first
# moments, while it still waits for its display to answer, ends it with
# status 0 as the same signal does later, in every mode that opens a display;
# never by the signal's own default action.
source "$(dirname "$0")/lib.sh" "$1"
unset WAYLAND_DISPLAY
start_xvfb 640x480
XVFB=${E2E_PIDS[-1]}
# A stopped server takes connections and answers none: a program connecting
# to it stays in its first steps for as long as the test likes.
kill -STOP "$XVFB"
trap 'kill -CONT "$XVFB" 2>/dev/null; e2e_cleanup' EXIT
# waiting PID: the program runs its own code, its connection to the server made.
waiting() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'socket:'; }

for mode in "/s" "" "-root" "--idle 1" "/c" "/p 4242"; do
  read -r -a args <<<"$mode"
  for signal in TERM INT HUP; do
    "$VEXLAR" "${args[@]}" >"$E2E_TMP/out.txt" 2>&1 &
    pid=$!
    E2E_PIDS+=("$pid")
    if ! wait_for 10 waiting "$pid"; then
      check "'vexlar $mode' connects to the display" false
      continue
    fi
    kill -"$signal" "$pid"
    check "SIG$signal while 'vexlar $mode' waits for its display ends it with status 0" \
      ends_within 10 "$pid"
  done
done
kill -CONT "$XVFB"
finish
