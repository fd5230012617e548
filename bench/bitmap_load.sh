#!/usr/bin/env bash
# One start's picture loading, side by side: the program's BMP reader
# (plain BMPs read directly) against the former one on Qt's image reader, each in
# processes of its own, starts alternating. For each: the median time from
# the first load to the last (the sprite sheet read ahead on a second thread,
# as a start does), the median time of the whole process from exec to exit
# (the reader's libraries loaded and its first use included), and the median
# peak memory (VmHWM) before and after the loads.
#   bench/bitmap_load.sh [build dir] [starts]
BUILD=${1:-$(dirname "$0")/../build}
STARTS=${2:-15}
for program in bitmap_start bitmap_start_qt; do
  [ -x "$BUILD/bench/$program" ] || { echo "build the $program target first"; exit 1; }
done
data=$BUILD/data
declare -A LOADS PROCESS BEFORE AFTER
for _ in $(seq "$STARTS"); do
  for program in bitmap_start bitmap_start_qt; do
    t0=$(date +%s%N)
    out=$(QT_QPA_PLATFORM=offscreen "$BUILD/bench/$program" "$data") || exit 1
    t1=$(date +%s%N)
    read -r loads before after <<<"$out"
    LOADS[$program]+="$loads "
    PROCESS[$program]+="$(((t1 - t0) / 1000)) "
    BEFORE[$program]+="$before "
    AFTER[$program]+="$after "
  done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for program in bitmap_start bitmap_start_qt; do
  name=direct
  [ "$program" = bitmap_start_qt ] && name="Qt (before)"
  awk -v n="$name" -v l="$(median "${LOADS[$program]}")" \
    -v p="$(median "${PROCESS[$program]}")" -v b="$(median "${BEFORE[$program]}")" \
    -v a="$(median "${AFTER[$program]}")" 'BEGIN {
      printf "%-12s loads %6.1f ms   process %6.1f ms   VmHWM %6.1f MB before the loads, %6.1f MB after\n",
        n ":", l, p / 1000, b / 1024, a / 1024 }'
done
