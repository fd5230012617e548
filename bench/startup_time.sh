#!/usr/bin/env bash
# The saver beside the programs a Linux desktop already runs as savers, on
# one 1920x1080 Xvfb in one run: XScreenSaver's own 2D hacks deco,
# popsquares and fuzzyflakes (drawing into the root window), vexlar /s and
# vexlar -root, all without music.
#  - first frame: from exec to the first changed pixel of the screen's
#    middle row or column, as a watcher of its own sees it; starts in turn,
#    the median of each; vexlar /p among them, in a 152x112 host below
#    the sprites' places and away from the middle, watched on its middle row;
#  - the complete first frame (background and sprites): with a black
#    background, from exec to the first changed pixel of the row through
#    the sprites' first places;
#  - peak memory (VmHWM) three seconds after the start;
#  - CPU of the saver at its default settings over a while;
#  - the options dialog: from exec until its window shows.
# With a second vexlar (an earlier build, say) its figures stand beside this
# build's.
#   bench/startup_time.sh [build dir] [reference vexlar] [starts] [cpu seconds]
BUILD=${1:-$(dirname "$0")/../build}
source "$(dirname "$0")/../tests/e2e/lib.sh" "$BUILD/vexlar"
source "$(dirname "$0")/bench_lib.sh"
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
# The preview's host (grey) where no other start's watched pixels are.
start_host --size 152x112 --at 40,800
declare -A WATCHING
names+=("vexlar /s" "vexlar -root" "vexlar /p")
COMMAND["vexlar /s"]="$VEXLAR /s"
COMMAND["vexlar -root"]="$VEXLAR -root"
COMMAND["vexlar /p"]="$VEXLAR /p $HOST"
WATCHING["vexlar /p"]="0 856 row"
if [ -n "$REFERENCE" ]; then
  names+=("reference /s" "reference -root" "reference /p")
  COMMAND["reference /s"]="$REFERENCE /s"
  COMMAND["reference -root"]="$REFERENCE -root"
  COMMAND["reference /p"]="$REFERENCE /p $HOST"
  WATCHING["reference /p"]="0 856 row"
fi

# time_starts TIMES DEFAULT NAME...: $STARTS starts of each named command in
# turn, each on a black screen, the time to its first frame appended to
# TIMES[name]; the frame watched as WATCHING[name] says, or else as DEFAULT
# (X Y RRGGBB|changed|row, as first_frame takes them).
time_starts() {
  local -n times=$1
  local default=$2 name
  local -a command watching
  shift 2
  for _ in $(seq "$STARTS"); do
    for name; do
      xsetroot -solid black
      read -r -a command <<<"${COMMAND[$name]}"
      read -r -a watching <<<"${WATCHING[$name]:-$default}"
      times[$name]+="$("$WATCH" "${watching[@]}" "${command[@]}" 2>/dev/null) "
    done
  done
}
# show_medians TIMES NAME...: each name's median time, and that time against
# the peers' middle median.
show_medians() {
  local -n times=$1
  local name
  shift
  for name; do
    awk -v n="$name" -v m="$(median "${times[$name]}")" -v p="$peer" \
      'BEGIN { printf "%-18s %7.1f ms  %5.2fx\n", n, m, (p > 0 ? m / p : 0) }'
  done
}

declare -A TIMES
time_starts TIMES "0 0 changed" "${names[@]}"
peer_medians=""
for name in "${peers[@]}"; do peer_medians+="$(median "${TIMES[$name]}") "; done
peer=$(median "$peer_medians")
echo "--- first frame (median of $STARTS starts; peers' middle median $peer ms)"
show_medians TIMES "${names[@]}"

# The sprites' first places: the top row's are 25 pixels from the top, the
# first sheet's cels 100 high.
printf '[Vexlar]\nmusicchoice= 3\nbackground= 3\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
complete=("vexlar /s" "vexlar -root" ${REFERENCE:+"reference /s" "reference -root"})
declare -A COMPLETE
time_starts COMPLETE "0 75 row" "${complete[@]}"
echo "--- complete first frame, background and sprites (median of $STARTS starts)"
show_medians COMPLETE "${complete[@]}"
printf '[Vexlar]\nmusicchoice= 3\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"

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
for name in "vexlar /s" ${REFERENCE:+"reference /s"}; do
  read -r -a command <<<"${COMMAND[$name]}"
  "${command[@]}" >/dev/null 2>&1 &
  pid=$!
  sleep 2
  cpu=$(cpu_over "$CPU_SECONDS" "$pid")
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  awk -v n="$name" -v c="$cpu" 'BEGIN { printf "%-18s %6.2f%% of one core\n", n, c }'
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
