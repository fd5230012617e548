# Shared by the end-to-end tests: each test sources this with the path of
# the vexlar binary as $1, gets its own X server, settings folder and
# clean-up, and drives the real program.
set -u

VEXLAR=${1:?usage: test_x.sh path/to/vexlar}
E2E_TMP=$(mktemp -d /tmp/vexlar-e2e.XXXXXX)
export XDG_CONFIG_HOME=$E2E_TMP/config
export XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p "$XDG_CONFIG_HOME/vexlar" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
E2E_PIDS=()
E2E_FAILURES=0

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# start_xvfb [WIDTHxHEIGHT]: a private X server; sets DISPLAY.
start_xvfb() {
  local size=${1:-800x600}
  # Xvfb picks a free display itself and writes its number to the file.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
    3>"$E2E_TMP/display" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  local display=""
  for _ in $(seq 200); do
    display=$(tr -dc 0-9 <"$E2E_TMP/display")
    [ -n "$display" ] && break
    sleep 0.05
  done
  [ -n "$display" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$display
  wait_for 10 xdpyinfo || { echo "X server not answering"; exit 1; }
}

# wait_for SECONDS COMMAND...: true as soon as the command succeeds.
wait_for() {
  local deadline=$(( $(date +%s%N) + $1 * 1000000000 ))
  shift
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# start_vexlar ARGS...: starts the program in the background; sets VEXLAR_PID.
start_vexlar() {
  "$VEXLAR" "$@" >"$E2E_TMP/out.txt" 2>&1 &
  VEXLAR_PID=$!
  E2E_PIDS+=("$VEXLAR_PID")
}

running() { kill -0 "$1" 2>/dev/null && ! grep -q '^Z' <(ps -o stat= -p "$1" 2>/dev/null); }
gone() { ! running "$1"; }

# pixel X Y: the root window's colour at a point as rrggbb.
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr 'A-F' 'a-f'
}

# vexlar_windows: ids of mapped or unmapped windows owned by vexlar processes.
our_windows() { xdotool search --all --pid "$1" 2>/dev/null; }

check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "$E2E_FAILURES check(s) failed"
    [ -s "$E2E_TMP/out.txt" ] && { echo "--- program output"; cat "$E2E_TMP/out.txt"; }
    exit 1
  fi
  exit 0
}

# stays_running SECONDS PID: true when the process is still there after that long.
stays_running() {
  local deadline=$(( $(date +%s%N) + $1 * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    running "$2" || return 1
    sleep 0.05
  done
  running "$2"
}
