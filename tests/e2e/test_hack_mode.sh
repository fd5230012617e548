#!/usr/bin/env bash
# Hack mode, the way the saver frameworks run a display program: the scene
# goes into the window named by XSCREENSAVER_WINDOW (with -root) or by
# -window-id, at that window's size, following it when it is resized. The
# program opens no window of its own, leaves keys, clicks and the grabs to
# the framework, and ends on SIGTERM, SIGINT, SIGHUP or when the window goes.
# Without a window named it draws into the root window; an id that names no
# window is an error.
source "$(dirname "$0")/lib.sh" "$1"
unset XSCREENSAVER_WINDOW
BUILD=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}
DATA=$BUILD/data
[ -x "$HOST_TOOL" ] || { echo "the host tool is missing: build the preview_host target"; exit 1; }
# The torch in the middle of the tiled background.
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 0\nspeed=70\nmusicchoice= 0\nmessage=0\n' \
  >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
# A second screen, whose root window is the one to draw into when DISPLAY
# names that screen.
start_xvfb 800x600 320x240

# The host stands at (100, 80); what it shows is read from the screen there.
HOST_AT=(100 80)
torch_scenes "$E2E_TMP/s400x300" 400x300 0
host_shows() { screen_shows "${HOST_AT[@]}" "$E2E_TMP/s$1"?.png; }
# Top-level windows on screen: the hosts, and nothing of the program's.
viewable_top_levels() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xwininfo -id "$w" | grep -q IsViewable && echo "$w"
  done | wc -l
}
# in_env NAME=VALUE|- COMMAND...: runs the command with that variable set
# (- for none), in this shell, so that start_vexlar can set VEXLAR_PID.
in_env() {
  local assignment=$1 status
  shift
  [ "$assignment" = - ] && { "$@"; return; }
  export "$assignment"
  "$@"
  status=$?
  unset "${assignment%%=*}"
  return $status
}
described() { echo "$([ "$1" = - ] || echo "$1 ")vexlar $2"; }

# Every way a framework names the window: %d the host's id in decimal, %x in
# hex, %o another window's id, which an explicit -window-id overrides.
other_grey() { [ "$(pixel 510 510)" = 808080 ]; }
fill() { sed "s/%d/$HOST/g; s/%x/$(printf '0x%x' "$HOST")/g; s/%o/$other/g" <<<"$1"; }
while read -r environment args; do
  start_host --size 200x100 --at 500,500
  other=$HOST other_in=$HOST_IN
  start_host --size 400x300 --at "${HOST_AT[0]},${HOST_AT[1]}"
  environment=$(fill "$environment") args=$(fill "$args")
  what=$(described "$environment" "$args")
  before=$(viewable_top_levels)
  in_env "$environment" start_vexlar $args
  check "$what: the scene fills the host at its size" wait_for 5 host_shows 400x300
  check "$what: no window of its own" test -z "$(our_windows "$VEXLAR_PID")" -a \
    "$(viewable_top_levels)" = "$before"
  check "$what: the other window is left alone" other_grey
  kill -TERM "$VEXLAR_PID"
  check "$what: SIGTERM ends it with status 0" ends_within 5 "$VEXLAR_PID"
  check "$what: nothing was printed" test ! -s "$E2E_TMP/out.txt"
  echo destroy >&"$HOST_IN"
  echo destroy >&"$other_in"
done <<'WAYS'
XSCREENSAVER_WINDOW=%d -root
XSCREENSAVER_WINDOW=%x --root
- -window-id %d
- --window-id %x
XSCREENSAVER_WINDOW=%o --root --window-id %x
WAYS

# A setting option changes the settings file's choice for the run only: the
# file says leaves, the scene shows the background the option names.
torch_scenes "$E2E_TMP/black400x300" 400x300 3
torch_scenes "$E2E_TMP/alien400x300" 400x300 1
while read -r scene args; do
  start_host --size 400x300 --at "${HOST_AT[0]},${HOST_AT[1]}"
  args=$(fill "$args")
  start_vexlar $args
  check "vexlar $args: the scene is on $scene" \
    wait_for 5 screen_shows "${HOST_AT[@]}" "$E2E_TMP/$scene"400x300?.png
  kill -TERM "$VEXLAR_PID"
  check "vexlar $args: SIGTERM ends it with status 0" ends_within 5 "$VEXLAR_PID"
  echo destroy >&"$HOST_IN"
done <<'OPTIONS'
black --window-id=%x --background black
alien -window-id %d -background=alien
OPTIONS
check "the settings file is left as it was" grep -qx 'background= 0' "$XDG_CONFIG_HOME/vexlar/Orvane.ini"

start_vexlar_in_host() {
  start_host --size 400x300 --at "${HOST_AT[0]},${HOST_AT[1]}"
  start_vexlar -window-id "$HOST"
  wait_for 5 host_shows 400x300
}

# Keys and clicks are the framework's: they neither end the run nor are kept
# from another client.
start_vexlar_in_host
xdotool mousemove 300 230 click 1 key space key Escape
check "keys and clicks do not end it" stays_running 1 "$VEXLAR_PID"
"$BUILD/tests/grab_input" >"$E2E_TMP/grab.txt" &
grabber=$!
E2E_PIDS+=("$grabber")
check "another client can take the keyboard and pointer" wait_for 5 grep -q grabbed "$E2E_TMP/grab.txt"
kill "$grabber"

# The host resized: the scene is set up again for the new size, the newly
# shown part drawn too, from the pictures a fresh start reads: on the
# centred and the black background nothing of the frames before stays.
kill -TERM "$VEXLAR_PID"
ends_within 5 "$VEXLAR_PID"
echo destroy >&"$HOST_IN"
for layout in 0 1 3; do
  sed -i "s/^background=.*/background= $layout/" "$XDG_CONFIG_HOME/vexlar/Orvane.ini"
  torch_scenes "$E2E_TMP/s400x300" 400x300 "$layout"
  start_vexlar_in_host
  for size in 600x400 320x240 500x360; do
    torch_scenes "$E2E_TMP/s$size" "$size" "$layout"
    xdotool windowsize "$HOST" "${size%x*}" "${size#*x}"
    check "background $layout resized to $size: the host shows the scene of that size" \
      wait_for 5 host_shows "$size"
  done
  check "background $layout: nothing was printed" test ! -s "$E2E_TMP/out.txt"
  kill -TERM "$VEXLAR_PID"
  ends_within 5 "$VEXLAR_PID"
  echo destroy >&"$HOST_IN"
done
sed -i "s/^background=.*/background= 0/" "$XDG_CONFIG_HOME/vexlar/Orvane.ini"
torch_scenes "$E2E_TMP/s400x300" 400x300 0

# Every way the run ends: a signal, or the host going.
while read -r how; do
  start_vexlar_in_host
  case $how in
    SIG*) kill -"${how#SIG}" "$VEXLAR_PID" ;;
    destroy) echo destroy >&"$HOST_IN" ;;
    kill-host) kill -9 "$HOST_PID"; wait "$HOST_PID" 2>/dev/null ;;
  esac
  check "ends on $how" ends_within 5 "$VEXLAR_PID"
  [ "$how" = destroy ] || [ "$how" = kill-host ] || echo destroy >&"$HOST_IN"
done <<'ENDINGS'
SIGHUP
SIGINT
destroy
kill-host
ENDINGS

# No window named: the root window.
torch_scenes "$E2E_TMP/root" 800x600 0
xsetroot -solid grey50
start_vexlar --root
check "--root without XSCREENSAVER_WINDOW draws into the root window" \
  wait_for 5 screen_shows 0 0 "$E2E_TMP"/root?.png
check "and opens no window of its own" test -z "$(our_windows "$VEXLAR_PID")"
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends it" ends_within 5 "$VEXLAR_PID"
# Nobody else would take its last frame away again.
desktop_again() {
  [ "$(import -window root -crop "${TORCH_W}x$TORCH_H+$(centred 800 $TORCH_W)+$(centred 600 $TORCH_H)" \
    +repage png:- | convert - -format '%[min] %[max]' info:)" = "32639 32639" ]
}
check "and the root window shows the desktop again where the torch was" wait_for 2 desktop_again
xsetroot -solid black
torch_scenes "$E2E_TMP/second" 320x240 0
second_screen_shows() { DISPLAY=$DISPLAY.1 screen_shows 0 0 "$E2E_TMP"/second?.png; }
DISPLAY=$DISPLAY.1 start_vexlar --root
check "with DISPLAY naming the second screen, --root draws into that screen's root window" \
  wait_for 5 second_screen_shows
kill -TERM "$VEXLAR_PID"
ends_within 5 "$VEXLAR_PID"

# Ids that name no window. A listener on the root window hears every
# top-level window made or shown; the toolkit's own tiny unmapped helper
# window is all that may be made.
xev -root -event substructure >"$E2E_TMP/xev.txt" 2>&1 &
E2E_PIDS+=($!)
logged_since() { tail -n +"$1" "$E2E_TMP/xev.txt" | grep -q "window $2,"; }
# mark FROM: makes and destroys a window of the test's own and waits until
# the listener has told of it after line FROM of its log; sets MARK to the
# line where that telling starts. Whatever was made before the mark has
# been told before that line.
mark() {
  local id
  start_host --at 600,400
  id=$(printf '0x%x' "$HOST")
  wait_for 1 logged_since "$1" "$id" &&
    MARK=$(($1 - 2 + $(tail -n +"$1" "$E2E_TMP/xev.txt" | grep -n -m1 "window $id," | cut -d: -f1)))
  local heard=$?
  echo destroy >&"$HOST_IN"
  return $heard
}
check "the listener hears windows made" wait_for 10 mark 1
# windows_seen FROM TO: windows made larger than 3x3, or shown, in those
# lines of the listener's log (TO not included).
windows_seen() { head -n $(($2 - 1)) "$E2E_TMP/xev.txt" | tail -n +"$1" | count_windows; }
while read -r environment args; do
  what=$(described "$environment" "$args")
  from=$(($(wc -l <"$E2E_TMP/xev.txt") + 1))
  status=0
  in_env "$environment" timeout $((5 * E2E_STRETCH)) "$VEXLAR" $args \
    >"$E2E_TMP/out.txt" 2>"$E2E_TMP/err.txt" || status=$?
  check "$what: exits with status 1" test "$status" = 1
  check "$what: says why on stderr" grep -q '^vexlar: ' "$E2E_TMP/err.txt"
  mark "$from"
  check "$what: neither makes nor shows a window" test "$(windows_seen "$from" "$MARK")" = 0
done <<'INVALID'
- -window-id 0
- -window-id abc
- --window-id 0x
- -window-id 123456789
- -window-id
XSCREENSAVER_WINDOW=junk -root
XSCREENSAVER_WINDOW=123456789 --root
INVALID
# A pixmap is no window: nothing shows what is drawn into it.
start_host --at 500,300 --pixmap
status=0
timeout $((5 * E2E_STRETCH)) "$VEXLAR" -window-id "$HOST_PIXMAP" \
  >"$E2E_TMP/out.txt" 2>"$E2E_TMP/err.txt" || status=$?
check "a pixmap's id: exits with status 1" test "$status" = 1
check "a pixmap's id: says why on stderr" grep -q '^vexlar: no window' "$E2E_TMP/err.txt"
echo destroy >&"$HOST_IN"

# A window wider than any picture can be would stay black: the run says so
# and fails, at the start and when the window grows that wide later.
start_host --size 17000x100 --at 0,0
status=0
timeout 10 "$VEXLAR" -window-id "$HOST" >"$E2E_TMP/out.txt" 2>"$E2E_TMP/err.txt" || status=$?
check "a window 17000 wide: exits with status 1" test "$status" = 1
check "a window 17000 wide: says why on stderr" grep -qx \
  "vexlar: window $(printf '0x%x' "$HOST") is 17000x100; the saver draws at most 16384 pixels a side" \
  "$E2E_TMP/err.txt"
echo destroy >&"$HOST_IN"
start_host --size 400x300 --at "${HOST_AT[0]},${HOST_AT[1]}"
start_vexlar -window-id "$HOST"
check "a window that grows too high: first it shows the scene" wait_for 5 host_shows 400x300
echo "resize 100x17000" >&"$HOST_IN"
status=0
wait_for 10 gone "$VEXLAR_PID" || kill -9 "$VEXLAR_PID"
wait "$VEXLAR_PID" || status=$?
check "a window that grows too high: exits with status 1" test "$status" = 1
check "a window that grows too high: says why on stderr" grep -qx \
  "vexlar: window $(printf '0x%x' "$HOST") is 100x17000; the saver draws at most 16384 pixels a side" \
  "$E2E_TMP/out.txt"
echo destroy >&"$HOST_IN"
finish
