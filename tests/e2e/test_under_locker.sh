#!/usr/bin/env bash
# Started while another program (a screen locker) holds the keyboard and
# pointer, the saver still runs and draws, and ends when told to.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb 800x600
"$VEXLAR_BUILD_DIR/tests/grab_input" >"$E2E_TMP/grab.txt" &
E2E_PIDS+=($!)
check "the stand-in locker holds the grab" wait_for 5 grep -q grabbed "$E2E_TMP/grab.txt"
start_vexlar /s
check "the saver draws" wait_for 5 bash -c '[ "$(import -window root -crop 1x1+400+300 -depth 8 txt:- |
  tail -1 | grep -o "#[0-9A-F]\{6\}")" != "" ] && [ "$(import -window root png:- | md5sum)" != \
  "$(sleep 0.3; import -window root png:- | md5sum)" ]'
check "it keeps running" stays_running 2 "$VEXLAR_PID"
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends it" wait_for 2 gone "$VEXLAR_PID"
finish
