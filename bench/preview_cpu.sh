#!/usr/bin/env bash
# What a preview costs: one preview in a 152x112 host window under Xvfb,
# measured for a while after start-up as whole-process CPU (user and system
# time from /proc) in percent of one core. The goal is 1% or less.
#   bench/preview_cpu.sh [build/vexlar] [seconds]
source "$(dirname "$0")/../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../build/vexlar}"
SECONDS_MEASURED=${2:-20}
HOST_TOOL=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}/tests/preview_host
[ -x "$HOST_TOOL" ] || { echo "the host tool is missing: build the preview_host target"; exit 1; }
HZ=$(getconf CLK_TCK)
start_xvfb 800x600

# The host lives as long as its input stays open, which is until this script ends.
mkfifo "$E2E_TMP/host.in"
"$HOST_TOOL" <"$E2E_TMP/host.in" >"$E2E_TMP/host.id" &
E2E_PIDS+=($!)
exec 5>"$E2E_TMP/host.in"
wait_for 5 test -s "$E2E_TMP/host.id" || { echo "the host tool did not start"; exit 1; }

start_vexlar /p "$(cat "$E2E_TMP/host.id")"
wait_for 5 bash -c "xwininfo -id $(cat "$E2E_TMP/host.id") -tree | grep -q '\"Preview\"'" ||
  { echo "the preview did not start"; exit 1; }
sleep 2  # let start-up settle before measuring

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu0=$(cpu_ticks "$VEXLAR_PID"); t0=$(date +%s.%N)
sleep "$SECONDS_MEASURED"
cpu1=$(cpu_ticks "$VEXLAR_PID"); t1=$(date +%s.%N)
echo destroy >&5
wait_for 5 gone "$VEXLAR_PID"
awk -v c="$((cpu1 - cpu0))" -v t0="$t0" -v t1="$t1" -v hz="$HZ" 'BEGIN {
  cpu = 100 * c / hz / (t1 - t0)
  printf "preview: CPU %.2f%% of one core over %.0f s (goal: at most 1%%)\n", cpu, t1 - t0
  exit cpu > 1
}'
