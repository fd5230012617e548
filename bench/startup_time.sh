#!/usr/bin/env bash
# The saver beside the programs a Linux desktop already runs as savers, on
# one 1920x1080 Xvfb in one run: XScreenSaver's own 2D hacks deco,
# popsquares and fuzzyflakes (drawing into the root window), vexlar /s and
# vexlar -root, all without music.
#  - first frame: from exec to the first changed pixel of the screen's
#    middle row or column, as a watcher of its own sees it; starts in turn,
#    the median of each;
#  - peak memory (VmHWM) three seconds after the start;
#  - CPU of the saver at its default settings over a while;
#  - the options dialog: from exec until its window shows.
# With a second vexlar (an earlier build, say) its figures stand beside this
# build's.
#   bench/startup_time.sh [build dir] [reference vexlar] [starts] [cpu seconds]
BUILD=${1:-$(dirname "$0")/../build}
source "$(dirname "$0")/../tests/e2e/lib.sh" "$BUILD/vexlar"
REFERENCE=${2:-}
STARTS=${3:-7}
CPU_SECONDS=${4:-20}
HACKS=/usr/libexec/xscreensaver
start_xvfb 1920x1080
printf '[Vexlar]\nmusicchoice= 3\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
WATCH=$BUILD/tests/first_frame

declare -A COMMAND
names=()
for hack in deco popsquares fuzzyflakes; do
  if [ -x "$HACKS/$hack" ]; then
    names+=("$hack")
    COMMAND[$hack]="$HACKS/$hack -root"
  fi
done
peers=("${names[@]}")
names+=("vexlar /s" "vexlar -root")
COMMAND["vexlar /s"]="$VEXLAR /s"
COMMAND["vexlar -root"]="$VEXLAR -root"
if [ -n "$REFERENCE" ]; then
  names+=("reference /s" "reference -root")
  COMMAND["reference /s"]="$REFERENCE /s"
  COMMAND["reference -root"]="$REFERENCE -root"
fi

median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -A TIMES
for _ in $(seq "$STARTS"); do
  for name in "${names[@]}"; do
    xsetroot -solid black
    read -r -a command <<<"${COMMAND[$name]}"
    TIMES[$name]+="$("$WATCH" 0 0 changed "${command[@]}" 2>/dev/null) "
  done
done
peer_medians=""
for name in "${peers[@]}"; do peer_medians+="$(median "${TIMES[$name]}") "; done
peer=$(median "$peer_medians")
echo "--- first frame (median of $STARTS starts; peers' middle median $peer ms)"
for name in "${names[@]}"; do
  awk -v n="$name" -v m="$(median "${TIMES[$name]}")" -v p="$peer" \
    'BEGIN { printf "%-18s %7.1f ms  %5.2fx\n", n, m, (p > 0 ? m / p : 0) }'
done

echo "--- peak memory three seconds after the start"
for name in "${names[@]}"; do
  xsetroot -solid black
  read -r -a command <<<"${COMMAND[$name]}"
  "${command[@]}" >/dev/null 2>&1 &
  pid=$!
  sleep 3
  awk -v n="$name" '/^VmHWM/ { printf "%-18s %7.1f MB\n", n, $2 / 1024 }' "/proc/$pid/status"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done

echo "--- CPU of the full-screen saver at its default settings, $CPU_SECONDS s each"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
for name in "vexlar /s" ${REFERENCE:+"reference /s"}; do
  read -r -a command <<<"${COMMAND[$name]}"
  "${command[@]}" >/dev/null 2>&1 &
  pid=$!
  sleep 2
  c0=$(cpu_ticks "$pid"); t0=$(date +%s.%N)
  sleep "$CPU_SECONDS"
  c1=$(cpu_ticks "$pid"); t1=$(date +%s.%N)
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  awk -v n="$name" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%-18s %6.2f%% of one core\n", n, 100 * c / hz / (t1 - t0) }'
done

echo "--- the options dialog, from exec until its window shows (median of $STARTS)"
dialog_shows() {
  local start=$(date +%s%N) pid
  "$1" /c >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^Vexlar ScreenSaver Options$' >/dev/null 2>&1; do
    [ $(($(date +%s%N) - start)) -gt 20000000000 ] && break
  done
  echo $((($(date +%s%N) - start) / 1000000))
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
declare -A DIALOG
for _ in $(seq "$STARTS"); do
  DIALOG[this]+="$(dialog_shows "$VEXLAR") "
  [ -n "$REFERENCE" ] && DIALOG[reference]+="$(dialog_shows "$REFERENCE") "
done
for name in this ${REFERENCE:+reference}; do
  printf '%-18s %7s ms\n' "$name /c" "$(median "${DIALOG[$name]}")"
done
