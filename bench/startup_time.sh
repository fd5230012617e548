#!/usr/bin/env bash
# Time from starting the full-screen saver to its first frame on the screen,
# without music and with it (the sound system must not delay the first
# frame), and in hack mode into a host window of the screen's size. Prints
# the median of several starts for each.
#   bench/startup_time.sh [build dir] [starts]
BUILD=${1:-$(dirname "$0")/../build}
source "$(dirname "$0")/../tests/e2e/lib.sh" "$BUILD/vexlar"
STARTS=${2:-7}
start_xvfb 1920x1080
# The first frame shows the leaf tile's top-left pixel at the screen's corner.
colour=$(convert "$BUILD/data/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#')

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

median_start() {
  for _ in $(seq "$STARTS"); do
    # The root window is black again once a run has ended, so each start is seen afresh.
    "$BUILD/tests/first_frame" 1 1 "$colour" "$VEXLAR" /s
  done | median
}

# Each start in a new grey host, which keeps the last frame of the run before.
median_hack_start() {
  for _ in $(seq "$STARTS"); do
    start_host --size 1920x1080 --at 0,0
    "$BUILD/tests/first_frame" 1 1 "$colour" "$VEXLAR" -window-id "$HOST"
    echo destroy >&"$HOST_IN"
    wait_for 5 gone "$HOST_PID"
  done | median
}

printf '[Vexlar]\nmusicchoice= 3\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
echo "first frame without music: $(median_start) ms"
printf '[Vexlar]\nmusicchoice= 0\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
echo "first frame with music:    $(median_start) ms"
echo "first frame in hack mode:  $(median_hack_start) ms"
