#!/usr/bin/env bash
# How quickly a run ends, the figures the end-to-end tests leave to here:
#  - SIGTERM during a full-screen run with its music playing (goal 500 ms);
#  - a preview once its host window is destroyed (goal one second);
#  - a full-screen run on a key (goal one second).
# Each kind is started RUNS times and ended at a random moment of its first
# 1.5 s once it shows; the median, the slowest and how many missed the goal.
# The tunes play into a sound server's null sink when PulseAudio is there.
#   bench/exit_time.sh [build dir] [runs]
BUILD=${1:-$(dirname "$0")/../build}
source "$(dirname "$0")/../tests/e2e/lib.sh" "$BUILD/vexlar"
RUNS=${2:-20}
printf '[Vexlar]\nmusicchoice= 0\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
start_xvfb 800x600
ROOT=$(($(xwininfo -root | awk '/Window id:/ {print $4}')))
start_sound_server

now_ms() { echo $(($(date +%s%N) / 1000000)); }
full_screen() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$1" --name '' 2>/dev/null); do
    [ "$w" = "$ROOT" ] && continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 800' && return 0
  done
  return 1
}
embedded() { xwininfo -id "$HOST" -tree 2>/dev/null | grep -q '^ *1 child:'; }
random_moment() {
  local until=$(($(now_ms) + RANDOM % 1500))
  while [ "$(now_ms)" -lt "$until" ]; do sleep 0.02; done
}
# ms_until_gone START PID: milliseconds from START until the process ends,
# polled closely; a process that takes ten seconds is killed.
ms_until_gone() {
  local deadline=$(($1 + 10000))
  while running "$2" && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.01; done
  echo $(($(now_ms) - $1))
  kill -9 "$2" 2>/dev/null
  wait "$2" 2>/dev/null
}

declare -A TIMES
for ((run = 0; run < RUNS; run++)); do
  start_vexlar /s
  wait_for 10 full_screen "$VEXLAR_PID"
  random_moment
  start=$(now_ms)
  kill -TERM "$VEXLAR_PID"
  TIMES[sigterm]+="$(ms_until_gone "$start" "$VEXLAR_PID") "

  start_host
  start_vexlar /p "$HOST"
  wait_for 10 embedded
  random_moment
  start=$(now_ms)
  echo destroy >&"$HOST_IN"
  TIMES[preview]+="$(ms_until_gone "$start" "$VEXLAR_PID") "
  exec {HOST_IN}>&-
  wait "$HOST_PID" 2>/dev/null

  start_vexlar /s
  wait_for 10 full_screen "$VEXLAR_PID"
  random_moment
  start=$(now_ms)
  xdotool key space
  TIMES[key]+="$(ms_until_gone "$start" "$VEXLAR_PID") "
done

echo "--- how long a run takes to end ($RUNS runs each, in ms)"
report() {
  tr ' ' '\n' <<<"${TIMES[$1]}" | grep -v '^$' | sort -n |
    awk -v what="$2" -v goal="$3" '{ t[NR] = $1; if ($1 > goal) over++ }
      END { printf "%-40s median %5d  slowest %5d  over %d ms: %d\n",
                   what, t[int((NR + 1) / 2)], t[NR], goal, over }'
}
report sigterm "SIGTERM, full-screen run with music" 500
report preview "preview, its host destroyed" 1000
report key "full-screen run, a key" 1000
