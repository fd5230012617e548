#!/usr/bin/env bash
# What a full-screen run costs on a 1920x1080 X screen: whole-process CPU
# with the default settings, then with the fastest frame rate (speed 1) the
# frame rate reached and the CPU per frame, and the peak memory. Music is
# off so the figures are the animation's own.
#   bench/saver_cost.sh [build/vexlar] [seconds]
source "$(dirname "$0")/../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../build/vexlar}"
SECONDS_EACH=${2:-20}
HZ=$(getconf CLK_TCK)
start_xvfb 1920x1080

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
main_wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/task/$1/status"; }

measure() {
  local label=$1 settings=$2
  printf '[Vexlar]\n%s\nmusicchoice= 3\n' "$settings" >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
  start_vexlar /s
  sleep 2  # let start-up settle before measuring
  local cpu0 wake0 t0 cpu1 wake1 t1
  cpu0=$(cpu_ticks "$VEXLAR_PID"); wake0=$(main_wakeups "$VEXLAR_PID"); t0=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  cpu1=$(cpu_ticks "$VEXLAR_PID"); wake1=$(main_wakeups "$VEXLAR_PID"); t1=$(date +%s.%N)
  local peak
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$VEXLAR_PID/status")
  kill -TERM "$VEXLAR_PID"
  wait_for 5 gone "$VEXLAR_PID"
  awk -v label="$label" -v c="$((cpu1 - cpu0))" -v w="$((wake1 - wake0))" -v t0="$t0" -v t1="$t1" \
      -v hz="$HZ" -v peak="$peak" 'BEGIN {
    secs = t1 - t0; cpu = c / hz
    printf "%s: CPU %.2f%% of one core; main-thread wake-ups (about one per frame) %.0f/s;",
           label, 100 * cpu / secs, w / secs
    printf " CPU per wake-up %.1f us; peak memory %.1f MB\n", 1e6 * cpu / (w > 0 ? w : 1),
           peak / 1024
  }'
}

measure "default settings (speed 70)" "picchoice= 1"
measure "fastest (speed 1)" "speed=1"
