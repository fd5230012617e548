#!/usr/bin/env bash
# A save that fails says so once: "Apply Changes" in the options dialog with
# a settings folder the user cannot write, with another program holding the
# folder's lock, and with a file so large that the keys would grow it past
# what the program reads. Each time: one "Error Saving To INI File." box,
# one line on stderr naming the file and the reason, the file as it was, and
# the program ends after the box. SIGTERM ends a dialog that waits for the
# lock.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb 800x600
DIR=$XDG_CONFIG_HOME/vexlar
INI=$DIR/Orvane.ini

dialog_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Vexlar ScreenSaver Options$' 2>/dev/null | head -1; }
box_of() { xdotool search --all --onlyvisible --pid "$1" --name '^(Vexlar|ScreenSaver Error)$' 2>/dev/null | head -1; }
gone_within() { wait_for "$1" gone "$2"; }

dialog_shown() { [ -n "$(dialog_of "$1")" ]; }

# apply PID: presses Enter ("Apply Changes") in the process's dialog.
apply() {
  wait_for 10 dialog_shown "$1" || return 1
  xdotool windowfocus --sync "$(dialog_of "$1")" 2>/dev/null
  xdotool key Return
}

# answer_boxes PID SECONDS: answers every box with Return until the process
# ends or the time (stretched as wait_for's) is up; BOXES then holds their
# titles, comma-joined.
answer_boxes() {
  local pid=$1 deadline=$(( $(date +%s%N) + $2 * E2E_STRETCH * 1000000000 )) box titles=()
  while [ "$(date +%s%N)" -lt "$deadline" ] && running "$pid"; do
    box=$(box_of "$pid")
    if [ -n "$box" ]; then
      titles+=("$(xdotool getwindowname "$box")")
      xdotool windowfocus "$box" 2>/dev/null
      xdotool key Return
      wait_for 3 bash -c "! xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx $box"
      continue
    fi
    sleep 0.05
  done
  local IFS=,
  BOXES="${titles[*]}"
}

# failed_apply WHAT REASON [RUNNER...]: opens the dialog (through the runner,
# when given), applies, and checks the single box, the single stderr line
# and that the file stayed as it was.
failed_apply() {
  local what=$1 reason=$2 before
  shift 2
  before=$(md5sum <"$INI" 2>/dev/null)
  "$@" "$VEXLAR" /c >"$E2E_TMP/out.txt" 2>"$E2E_TMP/err.txt" &
  VEXLAR_PID=$!
  E2E_PIDS+=("$VEXLAR_PID")
  check "$what: the dialog opens" wait_for 10 dialog_shown "$VEXLAR_PID"
  apply "$VEXLAR_PID"
  answer_boxes "$VEXLAR_PID" 15
  check "$what: one 'ScreenSaver Error' box" test "$BOXES" = "ScreenSaver Error"
  # One that does not end is killed: waiting for it would hold the test
  # until its time is up.
  check "$what: then the program ends, with status 0" ends_within 5 "$VEXLAR_PID"
  check "$what: one line on stderr names the file and the reason" \
    test "$(cat "$E2E_TMP/err.txt")" = "vexlar: cannot save the settings to $INI: $reason"
  check "$what: the file is as it was" test "$(md5sum <"$INI" 2>/dev/null)" = "$before"
}

printf '[Vexlar]\nspeed=12\n' >"$INI"

# A folder the user cannot write. Root writes anywhere: as root the dialog
# runs as nobody, with the folder still root's.
if [ "$(id -u)" = 0 ]; then
  if id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
    chmod 755 "$E2E_TMP" "$XDG_CONFIG_HOME" "$DIR"
    chmod 644 "$INI"
    # A runtime folder of its own, which the toolkit wants.
    mkdir -m 700 "$E2E_TMP/nobody-run"
    chown nobody "$E2E_TMP/nobody-run"
    failed_apply "a folder the user cannot write" "Permission denied" \
      env XDG_RUNTIME_DIR="$E2E_TMP/nobody-run" \
      setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups
  else
    echo "skipped: a folder root cannot write needs another user, and there is no nobody"
  fi
else
  chmod 555 "$DIR"
  failed_apply "a folder the user cannot write" "Permission denied"
  chmod 755 "$DIR"
fi

# Another program holds the folder's lock for as long as the test runs.
( exec 9<"$DIR" && flock 9 && exec sleep 600 ) >/dev/null 2>&1 &
holder=$!
E2E_PIDS+=("$holder")
wait_for 5 bash -c "! flock -n '$DIR' true" || { echo "the lock was not taken"; exit 1; }
failed_apply "the folder locked by another program" \
  "another program kept the settings folder locked"

# SIGTERM ends a dialog that waits for the lock, box or no box. Waiting, its
# main thread is out of its event loop's poll.
busy() { running "$1" && ! grep -q poll "/proc/$1/wchan"; }
start_vexlar /c
apply "$VEXLAR_PID"
check "Apply waits for the lock" wait_for 3 busy "$VEXLAR_PID"
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends the dialog waiting for the lock" gone_within 8 "$VEXLAR_PID"
kill -9 "$holder"
wait "$holder" 2>/dev/null
check "the file is still as it was" test "$(cat "$INI")" = "$(printf '[Vexlar]\nspeed=12')"

# A file just under the most the program reads: the nine keys would grow it
# past that, and every later start would read defaults.
{
  head -c $((4 * 1024 * 1024 - 40)) /dev/zero | tr '\0' '\n'
  printf '[Vexlar]\nspeed=12\n'
} >"$INI"
failed_apply "a file the keys would grow too large" \
  "it would grow past 4194304 bytes, more than the program reads"
finish
