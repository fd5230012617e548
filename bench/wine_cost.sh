#!/usr/bin/env bash
# What the Windows build costs under Wine next to the Linux build, on the
# same 1280x800 Xvfb with the default settings (no settings file): the CPU
# of `wine vexlar.scr /s` (the Windows process and the Wine server, which
# carries every window and drawing call), against the CPU of `vexlar /s`,
# and their ratio. The other Wine processes of the prefix and the X server
# are shown beside them. A second pair of runs without music shows the
# animation alone (headless Wine has no MIDI device, so its default run is
# silent anyway).
#   bench/wine_cost.sh [build-win/vexlar.scr] [build/vexlar] [seconds]
here=$(dirname "$0")
LINUX_VEXLAR=$(realpath "${2:-$here/../build/vexlar}")
source "$here/../tests/e2e/wine/lib.sh" "${1:-$here/../build-win/vexlar.scr}"
SECONDS_EACH=${3:-20}
HZ=$(getconf CLK_TCK)
[ -x "$LINUX_VEXLAR" ] || { echo "no Linux build at $LINUX_VEXLAR"; exit 1; }
start_xvfb 1280x800
XVFB_PID=${E2E_PIDS[0]}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
sum_ticks() { local p t=0; for p; do t=$((t + $(cpu_ticks "$p"))); done; echo "$t"; }
# The processes this test's prefix runs, told apart by their environment.
prefix_pids() {
  local p
  for p in $(pgrep -u "$(id -u)" .); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" &&
      echo "$p"
  done
}
wineserver_pid() {
  local p
  for p in $(prefix_pids); do
    [[ "$(cat "/proc/$p/comm" 2>/dev/null)" == wineserver* ]] && echo "$p"
  done
}
leaf=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
covered() { [ "$(pixel 1 1)" = "$leaf" ]; }
percent() { awk -v t="$1" -v s="$2" -v hz="$HZ" 'BEGIN {printf "%.2f", 100 * t / hz / s}'; }

# measure_linux / measure_wine: CPU % of one core over SECONDS_EACH seconds,
# set in LINUX_CPU, or in WINE_CPU (program + server), WINE_OTHERS, and the
# X server's share in XVFB_CPU for either.
measure_linux() {
  "$LINUX_VEXLAR" /s >/dev/null 2>&1 &
  local pid=$! t0 t1 c0 c1 x0 x1
  E2E_PIDS+=("$pid")
  wait_for 20 covered || { echo "the Linux saver did not cover the screen"; exit 1; }
  sleep 2
  t0=$(date +%s.%N); c0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$XVFB_PID")
  sleep "$SECONDS_EACH"
  t1=$(date +%s.%N); c1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$XVFB_PID")
  kill -TERM "$pid"
  wait_for 5 gone "$pid"
  local secs; secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')
  LINUX_CPU=$(percent $((c1 - c0)) "$secs")
  XVFB_CPU=$(percent $((x1 - x0)) "$secs")
}
measure_wine() {
  start_vexlar /s
  wait_for 30 covered || { echo "the Windows saver did not cover the screen"; exit 1; }
  sleep 2
  local server others t0 t1 c0 c1 s0 s1 o0 o1 x0 x1
  server=$(wineserver_pid)
  others=$(prefix_pids | grep -vx -e "$VEXLAR_PID" -e "${server:-0}")
  t0=$(date +%s.%N); c0=$(cpu_ticks "$VEXLAR_PID"); s0=$(sum_ticks $server)
  o0=$(sum_ticks $others); x0=$(cpu_ticks "$XVFB_PID")
  sleep "$SECONDS_EACH"
  t1=$(date +%s.%N); c1=$(cpu_ticks "$VEXLAR_PID"); s1=$(sum_ticks $server)
  o1=$(sum_ticks $others); x1=$(cpu_ticks "$XVFB_PID")
  xdotool key space
  wait_for 10 gone "$VEXLAR_PID"
  local secs; secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')
  WINE_CPU=$(percent $((c1 - c0 + s1 - s0)) "$secs")
  WINE_PROGRAM=$(percent $((c1 - c0)) "$secs")
  WINE_SERVER=$(percent $((s1 - s0)) "$secs")
  WINE_OTHERS=$(percent $((o1 - o0)) "$secs")
  XVFB_CPU=$(percent $((x1 - x0)) "$secs")
}

compare() {
  local label=$1
  measure_linux
  local linux_x=$XVFB_CPU
  measure_wine
  printf '%s, 1280x800, %s s each:\n' "$label" "$SECONDS_EACH"
  printf '  Linux  vexlar /s:            %6s%% of one core (X server %s%%)\n' "$LINUX_CPU" "$linux_x"
  printf '  Wine   vexlar.scr /s:        %6s%% (program %s%%, wineserver %s%%; X server %s%%,' \
    "$WINE_CPU" "$WINE_PROGRAM" "$WINE_SERVER" "$XVFB_CPU"
  printf ' other Wine processes %s%%)\n' "$WINE_OTHERS"
  awk -v w="$WINE_CPU" -v l="$LINUX_CPU" 'BEGIN {
    if (l > 0) printf "  ratio Wine / Linux:          %.2f\n", w / l
    else print "  ratio Wine / Linux:          (the Linux run used no measurable CPU)" }'
}

# The default settings: no settings file on either side.
rm -f "$SETTINGS" "$XDG_CONFIG_HOME/vexlar/Orvane.ini"
compare "default settings"
printf '[Vexlar]\nmusicchoice= 3\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
settings "musicchoice= 3"
compare "no music"
