#!/usr/bin/env bash
# The saver on Wayland against the saver on X11, in one run on one machine:
# a headless sway with one 1920x1080 output, and an Xvfb of the same size.
# With the default settings and music off: the CPU of the saver and of its
# display server together, each for the same time, and the saver's peak
# memory; then the time from start to the first frame on the screen, the
# median of several starts alternating between the two.
#   bench/wayland_cost.sh [build dir] [seconds] [starts]
BUILD=$(realpath "${1:-$(dirname "$0")/../build}")
source "$(dirname "$0")/../tests/e2e/wayland_lib.sh" "$BUILD/vexlar"
source "$(dirname "$0")/bench_lib.sh"
SECONDS_EACH=${2:-20}
STARTS=${3:-5}
start_sway
set_output HEADLESS-1 1920x1080
start_xvfb 1920x1080
X_PID=$(pgrep -n -x Xvfb)
printf '[Vexlar]\nmusicchoice= 3\n' >"$SETTINGS"

# on SERVER COMMAND...: the command with that display server's environment,
# in place of the (sub)shell that calls it, so that $! is the command's own
# process.
on() {
  local server=$1
  shift
  if [ "$server" = wayland ]; then
    exec env -u DISPLAY "$@"
  else
    exec env -u WAYLAND_DISPLAY "$@"
  fi
}

measure() {
  saver_cost "$SECONDS_EACH" "$2" on "$1" "$VEXLAR" /s
  awk -v n="$1" -v s="$SAVER_CPU" -v x="$SERVER_CPU" -v peak="$SAVER_PEAK" 'BEGIN {
    printf "%-8s saver %5.2f%% + server %5.2f%% = %5.2f%% of one core; saver peak memory %.1f MB\n",
           n ":", s, x, s + x, peak
    printf "%s %f\n", n, s + x > "/dev/stderr"
  }' 2>>"$E2E_TMP/cpu.txt"
}

# idle SERVER PID: the display server's own CPU with no client drawing, the
# floor under every figure of that server.
idle() {
  awk -v n="$1" -v x="$(cpu_over "$SECONDS_EACH" "$2")" \
    'BEGIN { printf "%-8s server alone %5.2f%% of one core\n", n ":", x }'
}
echo "The display servers with nothing to draw, $SECONDS_EACH s each:"
idle x11 "$X_PID"
idle wayland "$SWAY_PID"
echo "CPU at default settings, 1920x1080, music off, $SECONDS_EACH s each:"
measure x11 "$X_PID"
measure wayland "$SWAY_PID"
awk '{c[$1] = $2} END {printf "Wayland / X11: %.2fx\n", c["wayland"] / c["x11"]}' "$E2E_TMP/cpu.txt"

colour=$(leaf_colour)
declare -A TIMES
for _ in $(seq "$STARTS"); do
  TIMES[x11]+="$(on x11 "$BUILD/tests/first_frame" 1 1 "$colour" "$VEXLAR" /s) "
  wait_for 5 output_black HEADLESS-1
  TIMES[wayland]+="$(on wayland "$BUILD/tests/wayland_first_frame" 1 1 "$colour" "$VEXLAR" /s) "
done
x=$(median "${TIMES[x11]}")
w=$(median "${TIMES[wayland]}")
awk -v x="$x" -v w="$w" -v n="$STARTS" 'BEGIN {
  printf "first frame, median of %d: X11 %.1f ms, Wayland %.1f ms (%.2fx)\n", n, x, w, w / x }'
