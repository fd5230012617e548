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
XVFB_OPTIONS=()

# Bash runs the EXIT trap also in a subshell of the test (a function run in
# the background, a step between fork and exec) that a signal ends; only the
# test's own end may end its processes and remove its folder.
E2E_SHELL=$BASHPID
in_test_shell() { [ "$BASHPID" = "$E2E_SHELL" ]; }

e2e_cleanup() {
  in_test_shell || return 0
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# start_xvfb [WIDTHxHEIGHT [SIZE OF A SECOND SCREEN]]: a private X server;
# sets DISPLAY. XVFB_OPTIONS (an array) adds options of the caller's own;
# XVFB_DEPTH sets the screens' colour depth (24 bits unless set).
start_xvfb() {
  local screens=(-screen 0 "${1:-800x600}x${XVFB_DEPTH:-24}")
  [ -n "${2:-}" ] && screens+=(-screen 1 "${2}x${XVFB_DEPTH:-24}")
  # Xvfb picks a free display itself and writes its number to the file.
  Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp -noreset "${XVFB_OPTIONS[@]}" \
    3>"$E2E_TMP/display" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 grep -q '[0-9]' "$E2E_TMP/display" || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$(tr -dc 0-9 <"$E2E_TMP/display")
  wait_for 10 xdpyinfo || { echo "X server not answering"; exit 1; }
}

# Deadlines. A test writes how long a thing may take on a quiet machine,
# with room to spare; wait_for gives it E2E_STRETCH times that (four unless
# told), as a machine busy with other work, under the sanitizers, takes
# several times as long for everything. A deadline costs time only when the
# thing never happens. How long things take is measured by the benchmarks,
# not here.
E2E_STRETCH=${E2E_STRETCH:-4}

# wait_for SECONDS COMMAND...: true as soon as the command succeeds, false
# once the stretched deadline has passed.
wait_for() {
  try_for $(($1 * E2E_STRETCH)) "${@:2}"
}

# try_for SECONDS COMMAND...: as wait_for, but for exactly that long: one
# round of a step its caller tries again, not a deadline.
try_for() {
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
  # Emptied before the fork: the run's own redirection comes only after it,
  # and until then the last run's lines would seem to be this one's.
  : >"$E2E_TMP/out.txt"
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

# leaves_shown: the screen's top-left corner shows the tiled leaves of the
# data's first background (DATA).
leaves_shown() {
  # The leaf's colour, read from the bitmap once.
  [ -n "${LEAF_COLOUR:-}" ] || LEAF_COLOUR=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 \
    -depth 8 txt:- | tail -1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
  [ "$(pixel 1 1)" = "$LEAF_COLOUR" ]
}

# screen_moves: the screen changes within three seconds.
screen_moves() {
  local shown
  shown=$(import -window root png:- | md5sum)
  wait_for 3 bash -c "[ \"\$(import -window root png:- | md5sum)\" != '$shown' ]"
}

# pictures_copy [FILE...]: the program and its pictures, without its tunes
# and without FILEs, in a folder of the test's own (APP), laid out as the
# driver says (COPY_NAME, the program's name, and COPY_PICTURES, the
# pictures' folder in APP); VEXLAR becomes that copy.
pictures_copy() {
  APP=$E2E_TMP/app
  mkdir -p "$APP/$COPY_PICTURES"
  cp "$VEXLAR" "$APP/$COPY_NAME"
  cp "$DATA"/*.bmp "$DATA"/*.png "$APP/$COPY_PICTURES/"
  (($#)) && (cd "$APP/$COPY_PICTURES" && rm "$@")
  VEXLAR=$APP/$COPY_NAME
}

# vexlar_windows: ids of mapped or unmapped windows owned by vexlar processes.
our_windows() { xdotool search --all --pid "$1" 2>/dev/null; }

# x_window NAME: the X window titled NAME (exactly).
x_window() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }

# dialog_key KEY: the key pressed in the options dialog.
OPTIONS_TITLE='Vexlar ScreenSaver Options'
dialog_key() {
  xdotool windowfocus --sync "$(x_window "$OPTIONS_TITLE")"
  xdotool key "$1"
}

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

# start_host OPTIONS...: a window for a preview, made by the test host tool;
# sets HOST (its decimal id), HOST_PID and HOST_IN (a descriptor that writes
# to the tool's input: "destroy", "disconnect", "resize WxH"). With the
# tool's --pixmap and --input-only, HOST_PIXMAP and HOST_INPUT_ONLY hold the
# decimal ids of those.
HOST_TOOL=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}/tests/preview_host
HOSTS_STARTED=0
start_host() {
  HOSTS_STARTED=$((HOSTS_STARTED + 1))
  local fifo=$E2E_TMP/host$HOSTS_STARTED
  mkfifo "$fifo"
  "$HOST_TOOL" "$@" <"$fifo" >"$fifo.id" &
  HOST_PID=$!
  E2E_PIDS+=("$HOST_PID")
  exec {HOST_IN}>"$fifo"
  wait_for 5 test -s "$fifo.id" || { echo "the host tool did not start"; exit 1; }
  HOST=$(head -n 1 "$fifo.id")
  HOST_PIXMAP=$(awk '$1 == "pixmap" { print $2 }' "$fifo.id")
  HOST_INPUT_ONLY=$(awk '$1 == "input-only" { print $2 }' "$fifo.id")
}

# watch_windows: a listener on the root window hears every top-level window
# made or shown from now on; returns once it is known to listen, having heard
# a window of the host tool's.
watch_windows() {
  xev -root -event substructure >"$E2E_TMP/xev.txt" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 heard_a_window
}
heard_a_window() {
  local heard=0
  start_host --at 600,400
  try_for 1 grep -q "window $(printf '0x%x' "$HOST")," "$E2E_TMP/xev.txt" && heard=1
  echo destroy >&"$HOST_IN"
  [ "$heard" = 1 ]
}

# windows_log_end: the line of the listener's log that the next event goes to.
windows_log_end() { echo $(($(wc -l <"$E2E_TMP/xev.txt") + 1)); }

# windows_seen_since LINE: windows made larger than 3x3, or shown, since that
# line of the listener's log. The toolkit's own tiny unmapped helper window
# is not counted.
windows_seen_since() { count_windows < <(tail -n +"$1" "$E2E_TMP/xev.txt"); }

# count_windows: of the listener's log lines read, the windows made larger
# than 3x3, or shown.
count_windows() {
  awk '
    /^MapNotify/ { n++ }
    created { created = 0; w = $0; h = $0
              sub(/.*width /, "", w); sub(/,.*/, "", w); sub(/.*height /, "", h)
              if (w + 0 > 3 || h + 0 > 3) n++ }
    /^CreateNotify/ { created = 1 }
    END { print n + 0 }'
}

# ends_with SECONDS STATUS PID: the process, a child of the test, ends in
# time and with that status. One that does not end is killed, so that the
# test goes on.
ends_with() {
  if ! wait_for "$1" gone "$3"; then
    kill -9 "$3"
    wait "$3" 2>/dev/null
    return 1
  fi
  wait "$3"
  [ $? = "$2" ]
}
# ends_within SECONDS PID: the same, with status 0.
ends_within() { ends_with "$1" 0 "$2"; }

# start_sound_server: a PulseAudio server of the test's own, its sink a
# null one, for runs whose tunes play as they would on a desktop; HOME
# becomes the test's, so that no client starts the user's server. Where
# there is no PulseAudio the tunes play into the silent pump.
start_sound_server() {
  export HOME=$E2E_TMP/home
  mkdir -p "$HOME/.config/pulse"
  echo "autospawn = no" >"$HOME/.config/pulse/client.conf"
  command -v pulseaudio >/dev/null || return 0
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes \
    -L "module-null-sink sink_name=vexlar_test" -L module-native-protocol-unix \
    >"$E2E_TMP/pulse.txt" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 pactl info || echo "no sound server: the tunes play into the silent pump"
}

# centred OUTER INNER: where a length INNER starts when centred in OUTER,
# the half rounded to the even neighbour as the program rounds.
centred() {
  local n=$(($1 - $2)) k
  ((n % 2 == 0)) && { echo $((n / 2)); return; }
  k=$(((n - 1) / 2))
  ((k % 2 == 0)) && echo "$k" || echo $((k + 1))
}

# Expected pictures, built from the bitmaps in the build's data folder
# (DATA). The large form of the torch (image 8 in centred mode) is three cels
# of 223x123 from (1333, 271) of the sheets.
TORCH_W=223
TORCH_H=123

# background_picture OUT WxH LAYOUT: a scene's background before any image:
# 0 the leaf tile repeated from the top-left corner, 1 the centred picture on
# black, 3 black.
background_picture() {
  local w=${2%x*} h=${2#*x}
  case $3 in
    0) convert -size "$2" "tile:$DATA/potback0.bmp" "$1" ;;
    1) convert -size "$2" xc:black "$DATA/potback1.bmp" \
         -geometry "+$(centred "$w" 216)+$(centred "$h" 319)" -composite "$1" ;;
    3) convert -size "$2" xc:black "$1" ;;
  esac
}

# torch_scenes PREFIX WxH LAYOUT: PREFIX0.png to PREFIX2.png, the three
# frames of centred mode with the torch: each cel is drawn through its mask
# at the centre of the background (the mask keeps the background where it is
# white, the sprite sheet is black there).
torch_scenes() {
  local w=${2%x*} h=${2#*x} cel at
  background_picture "$1.bg.png" "$2" "$3"
  at="+$(centred "$w" $TORCH_W)+$(centred "$h" $TORCH_H)"
  for cel in 0 1 2; do
    local from="${TORCH_W}x$TORCH_H+$((1333 + TORCH_W * cel))+271"
    convert "$1.bg.png" \
      \( "$DATA/potmask.bmp" -crop "$from" +repage \) -geometry "$at" -compose Multiply -composite \
      \( "$DATA/potsprite.bmp" -crop "$from" +repage \) -geometry "$at" -compose Plus -composite \
      "$1$cel.png"
  done
}

# screen_shows X Y IMAGE...: the screen's rectangle at (X, Y), as large as
# the images, is exactly one of them.
screen_shows() {
  local x=$1 y=$2 size shown image
  shift 2
  size=$(identify -format '%wx%h' "$1")
  shown=$(import -window root -crop "$size+$x+$y" +repage -depth 8 rgb:- 2>/dev/null | md5sum)
  for image; do
    [ "$shown" = "$(convert "$image" -depth 8 rgb:- | md5sum)" ] && return 0
  done
  return 1
}

# screen_black WxH+X+Y: that rectangle of the screen is all black.
screen_black() {
  [ "$(import -window root -crop "$1" +repage png:- 2>/dev/null | convert - -format '%[max]' info:)" = 0 ]
}

# rle_bmp W H: a run-length BMP of 68 bytes that claims W x H pixels: one
# run of white at the start of the bottom row, the rest black.
rle_bmp() {
  bmp_le() {
    local i
    for ((i = 0; i < $2; i++)); do printf "\\x$(printf %02x $(($1 >> 8 * i & 255)))"; done
  }
  printf BM; bmp_le 68 4; bmp_le 0 4; bmp_le 62 4
  bmp_le 40 4; bmp_le "$1" 4; bmp_le "$2" 4; bmp_le 1 2; bmp_le 8 2; bmp_le 1 4; bmp_le 6 4
  bmp_le 2835 4; bmp_le 2835 4; bmp_le 2 4; bmp_le 0 4
  bmp_le 0 4; bmp_le 0xffffff 4
  printf '\xff\x01\x00\x00\x00\x01'
}
