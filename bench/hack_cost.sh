#!/usr/bin/env bash
# What hack mode costs next to the full-screen saver drawing the same area:
# the default settings (music off, so the figures are the animation's own)
# in a 1280x800 host window made by the test host tool, then full screen on
# a 1280x800 X screen, each measured for the same time after start-up. CPU
# of the program and of the X server (which receives every frame), in
# percent of one core, the program's main-thread wake-ups and peak memory.
#   bench/hack_cost.sh [build/vexlar] [seconds]
source "$(dirname "$0")/../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../build/vexlar}"
SECONDS_EACH=${2:-20}
HZ=$(getconf CLK_TCK)
[ -x "$HOST_TOOL" ] || { echo "the host tool is missing: build the preview_host target"; exit 1; }
unset XSCREENSAVER_WINDOW
printf '[Vexlar]\npicchoice= 1\nmusicchoice= 3\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
start_xvfb 1280x800
XVFB_PID=${E2E_PIDS[0]}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
main_wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/task/$1/status"; }

# measure LABEL ARGS...: runs vexlar with ARGS and prints one row.
measure() {
  local label=$1
  shift
  start_vexlar "$@"
  sleep 2  # let start-up settle before measuring
  running "$VEXLAR_PID" || { echo "$label: vexlar ended early:"; cat "$E2E_TMP/out.txt"; exit 1; }
  local cpu0 x0 wake0 t0 cpu1 x1 wake1 t1 peak
  cpu0=$(cpu_ticks "$VEXLAR_PID"); x0=$(cpu_ticks "$XVFB_PID"); wake0=$(main_wakeups "$VEXLAR_PID")
  t0=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  cpu1=$(cpu_ticks "$VEXLAR_PID"); x1=$(cpu_ticks "$XVFB_PID"); wake1=$(main_wakeups "$VEXLAR_PID")
  t1=$(date +%s.%N)
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$VEXLAR_PID/status")
  kill -TERM "$VEXLAR_PID"
  wait_for 5 gone "$VEXLAR_PID"
  awk -v label="$label" -v c="$((cpu1 - cpu0))" -v x="$((x1 - x0))" -v w="$((wake1 - wake0))" \
      -v t0="$t0" -v t1="$t1" -v hz="$HZ" -v peak="$peak" 'BEGIN {
    secs = t1 - t0
    printf "%-28s %9.2f%% %11.2f%% %12.0f %10.1f MB\n", label, 100 * c / hz / secs,
           100 * x / hz / secs, w / secs, peak / 1024
  }'
}

printf '%-28s %10s %12s %12s %13s\n' "1280x800, $SECONDS_EACH s each" "vexlar CPU" "X server CPU" \
  "wake-ups/s" "peak memory"
start_host --size 1280x800 --at 0,0
measure "hack mode (-window-id)" -window-id "$HOST"
echo destroy >&"$HOST_IN"
measure "full screen (/s)" /s
