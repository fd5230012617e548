#!/usr/bin/env bash
# The saver's two Wayland shells against each other, in one run on one
# machine: a headless sway with one 1920x1080 output, the saver started
# alternately on layer-shell and in its full-screen window (the shell of
# compositors without layer-shell, which sway can be told to keep from the
# saver); the time from start to the first frame on the screen, the median
# of several starts of each, and each shell's CPU at the defaults.
#   bench/wayland_shells.sh [build dir] [starts] [seconds]
BUILD=$(realpath "${1:-$(dirname "$0")/../build}")
source "$(dirname "$0")/../tests/e2e/wayland_lib.sh" "$BUILD/vexlar"
STARTS=${2:-9}
SECONDS_EACH=${3:-10}
HZ=$(getconf CLK_TCK)
start_sway
set_output HEADLESS-1 1920x1080
printf '[Vexlar]\nmusicchoice= 3\n' >"$SETTINGS"

# shell NAME COMMAND...: the command on that shell, in place of the
# (sub)shell that calls it, so that $! is the command's own process.
shell() {
  local name=$1
  shift
  if [ "$name" = windows ]; then
    exec env VEXLAR_TEST_WITHOUT_LAYER_SHELL=1 "$@"
  else
    exec env -u VEXLAR_TEST_WITHOUT_LAYER_SHELL "$@"
  fi
}

# The first frame shows the leaf tile's top-left pixel at the screen's corner.
colour=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#')
declare -A TIMES
for _ in $(seq "$STARTS"); do
  for name in layer windows; do
    TIMES[$name]+="$(shell "$name" "$BUILD/tests/wayland_first_frame" 1 1 "$colour" "$VEXLAR" /s) "
    wait_for 5 output_black HEADLESS-1
  done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
l=$(median "${TIMES[layer]}")
w=$(median "${TIMES[windows]}")
echo "first frame, each start (ms): layer-shell ${TIMES[layer]}; windows ${TIMES[windows]}"
awk -v l="$l" -v w="$w" -v n="$STARTS" 'BEGIN {
  printf "first frame, median of %d: layer-shell %.1f ms, full-screen window %.1f ms (%.2fx)\n",
         n, l, w, w / l }'

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
for name in layer windows; do
  shell "$name" "$VEXLAR" /s >"$E2E_TMP/out.txt" 2>&1 &
  saver=$!
  E2E_PIDS+=("$saver")
  sleep 2  # start-up settles before measuring
  s0=$(cpu_ticks "$saver"); x0=$(cpu_ticks "$SWAY_PID"); t0=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  s1=$(cpu_ticks "$saver"); x1=$(cpu_ticks "$SWAY_PID"); t1=$(date +%s.%N)
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$saver/status")
  [ -s "$E2E_TMP/out.txt" ] && { echo "$name: the saver said:"; cat "$E2E_TMP/out.txt"; }
  kill -TERM "$saver"
  wait_for 5 gone "$saver"
  awk -v n="$name" -v s="$((s1 - s0))" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" -v hz="$HZ" \
      -v peak="$peak" 'BEGIN {
    secs = t1 - t0
    printf "%-8s saver %5.2f%% + sway %5.2f%% of one core; saver peak memory %.1f MB\n",
           n ":", 100 * s / hz / secs, 100 * x / hz / secs, peak / 1024 }'
done
