#!/usr/bin/env bash
# Clean exits, many times over, at random moments: SIGTERM ends a full-screen
# run with its music playing; a preview whose host goes away ends; a
# full-screen run killed outright leaves no window on the screen and the
# keyboard and pointer free for others. No run leaves a process behind. How
# quickly runs end is measured by bench/exit_time.sh.
#
# EXIT_TRIALS sets the number of runs, shared out between the three kinds
# (100 by default, 30 under CI).
source "$(dirname "$0")/lib.sh" "$1"
BUILD=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}
GRABBER=$BUILD/tests/grab_input
for tool in "$HOST_TOOL" "$GRABBER"; do
  [ -x "$tool" ] || { echo "missing $tool: build the test tools"; exit 1; }
done
default_trials=100
[ "${CI:-}" = true ] && default_trials=30
TRIALS=${EXIT_TRIALS:-$default_trials}

# A copy of the program, so that no other run on this machine is mistaken
# for one of ours when looking for strays.
INST=$E2E_TMP/inst
mkdir -p "$INST/data"
cp "$VEXLAR" "$INST/vexlar"
cp "$BUILD"/data/*.bmp "$BUILD"/data/*.Mid "$INST/data/"
VEXLAR=$INST/vexlar
printf '[Vexlar]\nmusicchoice= 0\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"

start_xvfb 800x600
ROOT=$(($(xwininfo -root | awk '/Window id:/ {print $4}')))
start_sound_server
windows() { xwininfo -root -children | grep -c '^ *0x'; }
baseline=$(windows)

now_ms() { echo $(($(date +%s%N) / 1000000)); }
full_screen() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$1" --name '' 2>/dev/null); do
    [ "$w" = "$ROOT" ] && continue  # the search may name the root window too
    xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 800' && return 0
  done
  return 1
}
no_stray() { ! pgrep -f "^$INST/vexlar" >/dev/null; }
# random_moment: lets up to 1.5 s pass; the moment of the blow is what the
# trials vary.
random_moment() {
  local until=$(($(now_ms) + RANDOM % 1500))
  while [ "$(now_ms)" -lt "$until" ]; do sleep 0.02; done
}
# ended KIND PID: the process, told to end, ends by itself with status 0;
# counted in KIND_unended (and killed) or in bad_status otherwise.
ended() {
  local -n unended=$1_unended
  if wait_for 5 gone "$2"; then
    wait "$2" || bad_status=$((bad_status + 1))
  else
    echo "a run did not end ($1)"
    unended=$((unended + 1))
    kill -9 "$2"
    wait "$2" 2>/dev/null
  fi
}

embedded() { xwininfo -id "$HOST" -tree 2>/dev/null | grep -q '^ *1 child:'; }

# input_free: another client can take the keyboard and pointer at once.
input_free() {
  "$GRABBER" >"$E2E_TMP/grab.txt" 2>&1 &
  local grabber=$!
  wait_for 2 grep -q grabbed "$E2E_TMP/grab.txt"
  local result=$?
  kill "$grabber" 2>/dev/null
  wait "$grabber" 2>/dev/null
  return $result
}

term_unended=0 term_runs=0
preview_unended=0 preview_runs=0
killed_left=0 input_held=0 killed_runs=0
strays=0 unshown=0 bad_status=0
for ((trial = 0; trial < TRIALS; trial++)); do
  case $((trial % 3)) in
    0) # SIGTERM during a full-screen run with music.
      start_vexlar /s
      wait_for 10 full_screen "$VEXLAR_PID" || unshown=$((unshown + 1))
      random_moment
      kill -TERM "$VEXLAR_PID"
      ended term "$VEXLAR_PID"
      term_runs=$((term_runs + 1))
      ;;
    1) # The preview's host goes: destroyed by its owner on a command or on
       # SIGTERM.
      start_host
      start_vexlar /p "$HOST"
      wait_for 10 embedded || unshown=$((unshown + 1))
      random_moment
      if ((RANDOM % 2)); then
        echo destroy >&"$HOST_IN"
      else
        kill -TERM "$HOST_PID"
      fi
      ended preview "$VEXLAR_PID"
      exec {HOST_IN}>&-
      { wait "$HOST_PID"; } 2>/dev/null
      preview_runs=$((preview_runs + 1))
      ;;
    2) # A full-screen run killed outright.
      start_vexlar /s
      wait_for 10 full_screen "$VEXLAR_PID" || unshown=$((unshown + 1))
      random_moment
      kill -9 "$VEXLAR_PID"
      { wait "$VEXLAR_PID"; } 2>/dev/null
      killed_runs=$((killed_runs + 1))
      wait_for 2 test "$(windows)" -le "$baseline" ||
        { killed_left=$((killed_left + 1)); echo "windows left: $(windows) (baseline $baseline)"; }
      input_free || input_held=$((input_held + 1))
      ;;
  esac
  if ! no_stray; then
    strays=$((strays + 1))
    for pid in $(pgrep -f "^$INST/vexlar"); do kill -9 "$pid"; done
  fi
done

echo "SIGTERM: $term_runs runs; host gone: $preview_runs runs; killed: $killed_runs runs"
check "every run showed its window" test "$unshown" = 0
check "SIGTERM with music ends every run" test "$term_unended" = 0
check "a preview ends once its host goes" test "$preview_unended" = 0
check "every run that ended by itself ended with status 0" test "$bad_status" = 0
check "no window of a killed run stays on the screen" test "$killed_left" = 0
check "the keyboard and pointer are free after a kill" test "$input_held" = 0
check "no run leaves a process behind" test "$strays" = 0
finish
