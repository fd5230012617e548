#!/usr/bin/env bash
# Time from starting a program to its first frame on the screen, on one
# 1920x1080 Xvfb, starts alternating between the programs: a bare Qt window
# that paints the screen one colour (the reference, built with the
# benchmarks), the full-screen saver without music and with it, and hack
# mode drawing into the root window. Prints each median and its ratio to the
# reference.
#   bench/startup_time.sh [build dir] [starts]
BUILD=${1:-$(dirname "$0")/../build}
source "$(dirname "$0")/../tests/e2e/lib.sh" "$BUILD/vexlar"
STARTS=${2:-5}
start_xvfb 1920x1080
[ -x "$BUILD/bench/bare_window" ] || { echo "build the bare_window target first"; exit 1; }
# The first frame shows the leaf tile's top-left pixel at the screen's corner.
colour=$(convert "$BUILD/data/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#')
mkdir -p "$E2E_TMP/quiet/vexlar" "$E2E_TMP/music/vexlar"
printf '[Vexlar]\nmusicchoice= 3\n' >"$E2E_TMP/quiet/vexlar/Orvane.ini"
printf '[Vexlar]\nmusicchoice= 0\n' >"$E2E_TMP/music/vexlar/Orvane.ini"

declare -A TIMES
names=(reference "without music" "with music" "hack mode")
one_start() {
  case "$1" in
    reference) "$BUILD/tests/first_frame" 1 1 "$colour" "$BUILD/bench/bare_window" "$colour" ;;
    "without music") XDG_CONFIG_HOME=$E2E_TMP/quiet "$BUILD/tests/first_frame" 1 1 "$colour" "$VEXLAR" /s ;;
    "with music") XDG_CONFIG_HOME=$E2E_TMP/music "$BUILD/tests/first_frame" 1 1 "$colour" "$VEXLAR" /s ;;
    "hack mode") XDG_CONFIG_HOME=$E2E_TMP/quiet "$BUILD/tests/first_frame" 1 1 "$colour" "$VEXLAR" -root ;;
  esac
}
blank_root() { xsetroot -solid black 2>/dev/null || true; }
for _ in $(seq "$STARTS"); do
  for name in "${names[@]}"; do
    blank_root
    TIMES[$name]+="$(one_start "$name") "
  done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
reference=$(median "${TIMES[reference]}")
for name in "${names[@]}"; do
  m=$(median "${TIMES[$name]}")
  awk -v n="$name" -v m="$m" -v r="$reference" \
    'BEGIN { printf "first frame, %-14s %6.1f ms  (%.2fx the bare Qt window)\n", n ":", m, m / r }'
done
