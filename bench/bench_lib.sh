# Shared by the measuring scripts, sourced after tests/e2e/lib.sh (or
# wayland_lib.sh): the figures they all take the same way.

# median "N N ...": the middle one of the numbers (of an even count, the
# lower of the middle two).
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# cpu_ticks PID: the CPU the process has used so far, user and system, in
# clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# cpu_over SECONDS PID...: each process's CPU over the next SECONDS, in per
# cent of one core, on one line in the order given.
cpu_over() {
  local seconds=$1 pid t0 t1
  shift
  local -a before=() after=()
  for pid; do before+=("$(cpu_ticks "$pid")"); done
  t0=$(date +%s.%N)
  sleep "$seconds"
  for pid; do after+=("$(cpu_ticks "$pid")"); done
  t1=$(date +%s.%N)
  awk -v before="${before[*]}" -v after="${after[*]}" -v t0="$t0" -v t1="$t1" \
      -v hz="$(getconf CLK_TCK)" 'BEGIN {
    n = split(before, b, " ")
    split(after, a, " ")
    for (i = 1; i <= n; ++i) printf "%s%.4f", (i > 1 ? " " : ""), 100 * (a[i] - b[i]) / hz / (t1 - t0)
    printf "\n"
  }'
}

# peak_memory PID: the most memory the process has held (VmHWM), in MB.
peak_memory() { awk '/^VmHWM/ {printf "%.1f\n", $2 / 1024}' "/proc/$1/status"; }

# saver_cost SECONDS SERVER_PID COMMAND...: starts the command (a saver;
# COMMAND may be a function that execs it, so that $! is the saver), lets its
# start settle, and sets SAVER_CPU and SERVER_CPU, the saver's and its display
# server's CPU over SECONDS in per cent of one core, and SAVER_PEAK, the
# saver's peak memory in MB; then ends it. What the saver says goes to
# $E2E_TMP/out.txt.
saver_cost() {
  local seconds=$1 server_pid=$2 saver
  shift 2
  "$@" >"$E2E_TMP/out.txt" 2>&1 &
  saver=$!
  E2E_PIDS+=("$saver")
  sleep 2  # start-up settles before measuring
  read -r SAVER_CPU SERVER_CPU < <(cpu_over "$seconds" "$saver" "$server_pid")
  SAVER_PEAK=$(peak_memory "$saver")
  kill -TERM "$saver"
  wait_for 5 gone "$saver"
}

# leaf_colour: RRGGBB of the leaf tile's pixel at (1, 1), which the first
# frame of a saver at the default settings shows at (1, 1) of the screen.
leaf_colour() {
  convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
    grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#'
}
