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
SECONDS_EACH=${2:-20}
STARTS=${3:-5}
HZ=$(getconf CLK_TCK)
start_sway
set_output HEADLESS-1 1920x1080
start_xvfb 1920x1080
X_PID=$(pgrep -n -x Xvfb)
printf '[Vexlar]\nmusicchoice= 3\n' >"$SETTINGS"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# on SERVER COMMAND...: the command with that display server's environment.
on() {
  local server=$1
  shift
  if [ "$server" = wayland ]; then
    env -u DISPLAY "$@"
  else
    env -u WAYLAND_DISPLAY "$@"
  fi
}

measure() {
  local server=$1 server_pid=$2 saver
  if [ "$server" = wayland ]; then
    env -u DISPLAY "$VEXLAR" /s >"$E2E_TMP/out.txt" 2>&1 &
  else
    env -u WAYLAND_DISPLAY "$VEXLAR" /s >"$E2E_TMP/out.txt" 2>&1 &
  fi
  saver=$!
  E2E_PIDS+=("$saver")
  sleep 2  # start-up settles before measuring
  local s0 x0 t0 s1 x1 t1 peak
  s0=$(cpu_ticks "$saver"); x0=$(cpu_ticks "$server_pid"); t0=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  s1=$(cpu_ticks "$saver"); x1=$(cpu_ticks "$server_pid"); t1=$(date +%s.%N)
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$saver/status")
  kill -TERM "$saver"
  wait_for 5 gone "$saver"
  awk -v n="$server" -v s="$((s1 - s0))" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" -v hz="$HZ" \
      -v peak="$peak" 'BEGIN {
    secs = t1 - t0
    printf "%-8s saver %5.2f%% + server %5.2f%% = %5.2f%% of one core; saver peak memory %.1f MB\n",
           n ":", 100 * s / hz / secs, 100 * x / hz / secs, 100 * (s + x) / hz / secs, peak / 1024
    printf "%s %f\n", n, 100 * (s + x) / hz / secs > "/dev/stderr"
  }' 2>>"$E2E_TMP/cpu.txt"
}

# idle SERVER PID: the display server's own CPU with no client drawing, the
# floor under every figure of that server.
idle() {
  local t0 x0 x1 t1
  x0=$(cpu_ticks "$2"); t0=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  x1=$(cpu_ticks "$2"); t1=$(date +%s.%N)
  awk -v n="$1" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" -v hz="$HZ" \
    'BEGIN { printf "%-8s server alone %5.2f%% of one core\n", n ":", 100 * x / hz / (t1 - t0) }'
}
echo "The display servers with nothing to draw, $SECONDS_EACH s each:"
idle x11 "$X_PID"
idle wayland "$SWAY_PID"
echo "CPU at default settings, 1920x1080, music off, $SECONDS_EACH s each:"
measure x11 "$X_PID"
measure wayland "$SWAY_PID"
awk '{c[$1] = $2} END {printf "Wayland / X11: %.2fx\n", c["wayland"] / c["x11"]}' "$E2E_TMP/cpu.txt"

# The first frame shows the leaf tile's top-left pixel at the screen's corner.
colour=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#')
declare -A TIMES
for _ in $(seq "$STARTS"); do
  TIMES[x11]+="$(on x11 "$BUILD/tests/first_frame" 1 1 "$colour" "$VEXLAR" /s) "
  wait_for 5 output_black HEADLESS-1
  TIMES[wayland]+="$(on wayland "$BUILD/tests/wayland_first_frame" 1 1 "$colour" "$VEXLAR" /s) "
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
x=$(median "${TIMES[x11]}")
w=$(median "${TIMES[wayland]}")
awk -v x="$x" -v w="$w" -v n="$STARTS" 'BEGIN {
  printf "first frame, median of %d: X11 %.1f ms, Wayland %.1f ms (%.2fx)\n", n, x, w, w / x }'
