# Shared by the Wayland end-to-end tests, beside lib.sh (which it sources):
# a headless sway of the test's own, its outputs, screenshots of one output
# and input through the compositor. sway refuses to run as root, so it runs
# as nobody in a folder of its own; the test talks to it by the sockets'
# paths.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1"
BUILD_DIR=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}
POINTER_TOOL=$BUILD_DIR/tests/wayland_pointer
DATA=$(dirname "$VEXLAR")/data
SETTINGS=$XDG_CONFIG_HOME/vexlar/Orvane.ini
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK

SWAY_DIR=$(mktemp -d /tmp/vexlar-sway.XXXXXX)
wayland_cleanup() {
  in_test_shell || return 0
  e2e_cleanup
  rm -rf "$SWAY_DIR"
}
trap wayland_cleanup EXIT

# skip REASON: the machine cannot run the test at all; said, and not failed.
skip() {
  echo "SKIPPED: $1"
  exit 0
}

# start_sway [CONFIG LINE...]: a headless sway with one output, HEADLESS-1;
# sets WAYLAND_DISPLAY and SWAYSOCK to its sockets' paths, SWAY_PID.
# SWAY_BACKGROUND, when set, is the config line for the desktop's background
# in place of the black one (a test's own colour, or no swaybg at all).
start_sway() {
  command -v sway >/dev/null || skip "sway is not installed"
  id nobody >/dev/null 2>&1 || skip "there is no user nobody to run sway as"
  mkdir -p "$SWAY_DIR/run"
  # The compositor's wallpaper is black, and no Xwayland is started.
  printf '%s\n' "xwayland disable" "${SWAY_BACKGROUND:-output * bg #000000 solid_color}" "$@" \
    >"$SWAY_DIR/config"
  chown -R nobody "$SWAY_DIR"
  chmod 700 "$SWAY_DIR/run"
  chmod 755 "$SWAY_DIR"
  setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$PATH" HOME="$SWAY_DIR" \
    XDG_RUNTIME_DIR="$SWAY_DIR/run" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$SWAY_DIR/config" >"$SWAY_DIR/sway.log" 2>&1 &
  SWAY_PID=$!
  E2E_PIDS+=("$SWAY_PID")
  local sway=$SWAY_PID
  # The socket names are sway's own choice: found, not assumed.
  if ! wait_for 10 sway_sockets; then
    running "$sway" || skip "sway cannot start here: $(tail -n 3 "$SWAY_DIR/sway.log" | tr '\n' ' ')"
    echo "sway started but opened no sockets"
    exit 1
  fi
  export WAYLAND_DISPLAY SWAYSOCK
  wait_for 10 swaymsg -t get_outputs || { echo "sway does not answer"; exit 1; }
}
sway_sockets() {
  WAYLAND_DISPLAY=$(find "$SWAY_DIR/run" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
  SWAYSOCK=$(find "$SWAY_DIR/run" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n 1)
  [ -n "$WAYLAND_DISPLAY" ] && [ -n "$SWAYSOCK" ]
}

# outputs: the active outputs as NAME:WxH+X+Y (device pixels), one a line.
outputs() {
  swaymsg -r -t get_outputs | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    if o.get("active"):
        m, r = o["current_mode"], o["rect"]
        print("%s:%dx%d+%d+%d" % (o["name"], m["width"], m["height"], r["x"], r["y"]))'
}

outputs_are() { [ "$(outputs | xargs)" = "$1" ]; }

# set_output NAME WxH [SCALE] [X,Y]: sizes an output (and scales it, places it).
set_output() {
  local command="output $1 mode $2 scale ${3:-1}"
  [ -n "${4:-}" ] && command+=" position ${4%,*} ${4#*,}"
  swaymsg "$command" >/dev/null
}

# add_output: a new headless output; prints its name.
add_output() {
  local before after
  before=$(outputs | cut -d: -f1 | sort)
  swaymsg create_output >/dev/null
  wait_for 5 bash -c "[ \$(swaymsg -t get_outputs | grep -c '\"name\"') -gt $(echo "$before" | wc -l) ]"
  after=$(outputs | cut -d: -f1 | sort)
  comm -13 <(echo "$before") <(echo "$after") | head -n 1
}

# two_outputs WxH SCALE X,Y WxH SCALE X,Y: HEADLESS-1 and a second output
# (its name in SECOND) sized, scaled and placed, and checked as sway holds them.
two_outputs() {
  set_output HEADLESS-1 "$1" "$2" "$3"
  SECOND=$(add_output)
  set_output "$SECOND" "$4" "$5" "$6"
  check "sway has the two outputs" \
    wait_for 5 outputs_are "HEADLESS-1:$1+${3/,/+} $SECOND:$4+${6/,/+}"
}

# torch_settings BACKGROUND: one torch, centred, over that background, no music.
torch_settings() {
  printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= %s\nspeed=70\nmusicchoice= 3\n' \
    "$1" >"$SETTINGS"
}

# without_background: $INST/vexlar, a copy of the program whose data lacks
# the tiled background, so that a run of it starts with a box; and settings
# that ask for that background.
without_background() {
  INST=$E2E_TMP/inst
  mkdir -p "$INST/data"
  cp "$VEXLAR" "$INST/vexlar"
  cp "$BUILD_DIR"/*.so "$INST/" 2>/dev/null
  cp "$DATA"/* "$INST/data/"
  rm "$INST/data/potback0.bmp"
  printf '[Vexlar]\nbackground= 0\nmusicchoice= 3\n' >"$SETTINGS"
}

# layout_size: the whole layout's size, WxH, in layout units.
layout_size() {
  swaymsg -r -t get_outputs | python3 -c '
import json, sys
os = [o["rect"] for o in json.load(sys.stdin) if o.get("active")]
print("%dx%d" % (max(r["x"] + r["width"] for r in os), max(r["y"] + r["height"] for r in os)))'
}

# grab OUTPUT FILE: the output's pixels now, as PPM.
grab() { grim -t ppm -o "$1" "$2" 2>/dev/null; }

# shot_shows SHOT X Y IMAGE...: the screenshot's rectangle at (X, Y), as
# large as the images, is exactly one of them.
shot_shows() {
  local shot=$1 x=$2 y=$3 size shown image
  shift 3
  size=$(identify -format '%wx%h' "$1")
  shown=$(convert "$shot" -crop "$size+$x+$y" +repage -depth 8 rgb:- | md5sum)
  for image; do
    [ "$shown" = "$(convert "$image" -depth 8 rgb:- | md5sum)" ] && return 0
  done
  return 1
}

# output_shows OUTPUT X Y IMAGE...: the output's rectangle at (X, Y), as large
# as the images, is exactly one of them.
output_shows() { grab "$1" "$E2E_TMP/shot.ppm" && shot_shows "$E2E_TMP/shot.ppm" "${@:2}"; }

# check_scenes WHAT FIRST_NAME SECOND_NAME: the checks that HEADLESS-1 shows
# one of $E2E_TMP/first?.png (WHAT: the check's words for it) and the second
# output one of second?.png, a scene of its own size; then both outputs'
# screenshots kept under those names.
check_scenes() {
  check "$1" wait_for 10 output_shows HEADLESS-1 0 0 "$E2E_TMP"/first?.png
  check "the second output shows a scene of its own size" \
    wait_for 5 output_shows "$SECOND" 0 0 "$E2E_TMP"/second?.png
  keep_shot HEADLESS-1 "$2"
  keep_shot "$SECOND" "$3"
}

# output_size OUTPUT: the size of its screenshot, WxH.
output_size() {
  grab "$1" "$E2E_TMP/size.ppm" && identify -format '%wx%h' "$E2E_TMP/size.ppm"
}

# output_black OUTPUT: the whole output is black.
output_black() {
  grab "$1" "$E2E_TMP/black.ppm" &&
    [ "$(convert "$E2E_TMP/black.ppm" -format '%[max]' info:)" = 0 ]
}

# keep_shot OUTPUT NAME: a PNG of the output in the build's folder of
# screenshots, to look at after the test.
keep_shot() {
  mkdir -p "$BUILD_DIR/tests/screenshots"
  grab "$1" "$E2E_TMP/keep.ppm" && convert "$E2E_TMP/keep.ppm" "$BUILD_DIR/tests/screenshots/$2.png"
}

# point_at X,Y [click]: the pointer moves to that point of the layout (and
# clicks there).
point_at() { "$POINTER_TOOL" "$(layout_size)" "$@" >/dev/null 2>&1; }

# press KEY: one key typed on a new virtual keyboard, held long enough for
# the program to hear it as a press.
press() { wtype -s 300 -k "$1" -s 300 >/dev/null 2>&1; }
