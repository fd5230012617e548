#!/usr/bin/env bash
# What a second monitor costs: the full-screen saver with the default
# settings (music off) on one 3200x1080 X screen, first as one monitor, then
# split into two, 1920x1080 and 1280x1024 side by side (nearly the same
# area, but two windows and two scenes). Whole-process CPU in percent of one
# core and peak memory (VmHWM) for each, and the ratios two : one.
#   bench/monitors_cost.sh [build/vexlar] [seconds]
source "$(dirname "$0")/../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../build/vexlar}"
SECONDS_EACH=${2:-20}
HZ=$(getconf CLK_TCK)
printf '[Vexlar]\npicchoice= 1\nmusicchoice= 3\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
start_xvfb 3200x1080

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure WINDOWS: runs /s, waits for that many windows, and prints
# "CPU-percent peak-kB".
measure() {
  start_vexlar /s
  wait_for 10 bash -c "[ \$(xdotool search --all --onlyvisible --pid $VEXLAR_PID | wc -l) = $1 ]" ||
    { echo "expected $1 windows, got: $(xdotool search --all --pid "$VEXLAR_PID" | xargs)" >&2; exit 1; }
  sleep 2  # let start-up settle before measuring
  local cpu0 t0 cpu1 t1 peak
  cpu0=$(cpu_ticks "$VEXLAR_PID"); t0=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  cpu1=$(cpu_ticks "$VEXLAR_PID"); t1=$(date +%s.%N)
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$VEXLAR_PID/status")
  kill -TERM "$VEXLAR_PID"
  wait_for 5 gone "$VEXLAR_PID"
  awk -v c="$((cpu1 - cpu0))" -v t0="$t0" -v t1="$t1" -v hz="$HZ" -v peak="$peak" \
    'BEGIN {printf "%.3f %d\n", 100 * c / hz / (t1 - t0), peak}'
}

read -r one_cpu one_peak < <(measure 1)
[ -n "${one_peak:-}" ] || exit 1
xrandr --setmonitor big 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor small 1280/339x1024/271+1920+0 none
read -r two_cpu two_peak < <(measure 2)
[ -n "${two_peak:-}" ] || exit 1
awk -v c1="$one_cpu" -v p1="$one_peak" -v c2="$two_cpu" -v p2="$two_peak" -v s="$SECONDS_EACH" 'BEGIN {
  printf "%-36s %10s %13s\n", "3200x1080 screen, " s " s each", "CPU", "peak memory"
  printf "%-36s %9.2f%% %10.1f MB\n", "one monitor, 3200x1080", c1, p1 / 1024
  printf "%-36s %9.2f%% %10.1f MB\n", "two monitors, 1920x1080 + 1280x1024", c2, p2 / 1024
  printf "%-36s %10.2f %13.2f\n", "two : one", (c1 > 0 ? c2 / c1 : 0), p2 / p1
}'
