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
source "$(dirname "$0")/bench_lib.sh"
STARTS=${2:-9}
SECONDS_EACH=${3:-10}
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

colour=$(leaf_colour)
declare -A TIMES
for _ in $(seq "$STARTS"); do
  for name in layer windows; do
    TIMES[$name]+="$(shell "$name" "$BUILD/tests/wayland_first_frame" 1 1 "$colour" "$VEXLAR" /s) "
    wait_for 5 output_black HEADLESS-1
  done
done
l=$(median "${TIMES[layer]}")
w=$(median "${TIMES[windows]}")
echo "first frame, each start (ms): layer-shell ${TIMES[layer]}; windows ${TIMES[windows]}"
awk -v l="$l" -v w="$w" -v n="$STARTS" 'BEGIN {
  printf "first frame, median of %d: layer-shell %.1f ms, full-screen window %.1f ms (%.2fx)\n",
         n, l, w, w / l }'

for name in layer windows; do
  saver_cost "$SECONDS_EACH" "$SWAY_PID" shell "$name" "$VEXLAR" /s
  [ -s "$E2E_TMP/out.txt" ] && { echo "$name: the saver said:"; cat "$E2E_TMP/out.txt"; }
  awk -v n="$name" -v s="$SAVER_CPU" -v x="$SERVER_CPU" -v peak="$SAVER_PEAK" 'BEGIN {
    printf "%-8s saver %5.2f%% + sway %5.2f%% of one core; saver peak memory %.1f MB\n",
           n ":", s, x, peak }'
done
