#!/usr/bin/env bash
# The preview under a real X server, in host windows made by the test's own
# X client the way a settings panel makes its sample monitor: the preview
# fills the host, turns its image in the middle and ends with the host,
# however the host goes. An id that names no usable host ends the run at once
# without a window of ours ever appearing. The root window is refused as a
# host: it never goes away, so a preview shown there would never end.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
[ -x "$HOST_TOOL" ] || { echo "the host tool is missing: build the preview_host target"; exit 1; }
[ -f "$DATA/potpreview.bmp" ] || { echo "the preview strip is missing: build vexlar_data"; exit 1; }

# The host's only child is a window of ours filling it from its origin.
embedded() {
  local tree child
  tree=$(xwininfo -id "$HOST" -tree) || return 1
  grep -q '^ *1 child:' <<<"$tree" || return 1
  child=$(grep -E '^ *0x[0-9a-f]+ "Preview": .* 152x112\+0\+0 ' <<<"$tree" | awk '{print $1}')
  [ -n "$child" ] && our_windows "$VEXLAR_PID" | grep -qx "$((child))"
}

# The cels of the strip the program shows, each as the checksum of its pixels.
CELS=()
for n in 0 1 2 3 4 5 6 7 8; do
  CELS+=("$(convert "$DATA/potpreview.bmp" -crop "126x78+$((1 + 126 * n))+1" +repage \
    -depth 8 rgb:- | md5sum | cut -d' ' -f1)")
done

# shown_cel LEFT TOP: which cel stands at (13, 17) of the host whose client
# area starts at (LEFT, TOP) on the screen, or "none".
shown_cel() {
  local sum n
  sum=$(import -window root -crop "126x78+$(($1 + 13))+$(($2 + 17))" +repage -depth 8 rgb:- |
    md5sum | cut -d' ' -f1)
  for n in "${!CELS[@]}"; do
    [ "${CELS[$n]}" = "$sum" ] && { echo "$n"; return; }
  done
  echo none
}
shows_a_cel() { [ "$(shown_cel "$@")" != none ]; }

# black_around_cel LEFT TOP: the host's area is black apart from the cel.
black_around_cel() {
  [ "$(import -window root -crop "152x112+$1+$2" +repage png:- |
    convert - -fill black -draw 'rectangle 13,17 138,94' -format '%[max]' info:)" = 0 ]
}

turns() {
  local first=$1 now
  now=$(shown_cel 100 80)
  [ "$now" != none ] && [ "$now" != "$first" ]
}

# ends_within SECONDS PID: the process ends in time and with status 0. One
# that does not is killed, so that the test goes on.
ends_within() {
  if ! wait_for "$1" gone "$2"; then
    kill -9 "$2"
    wait "$2" 2>/dev/null
    return 1
  fi
  wait "$2"
}

# A second screen, so that a window there can be offered.
start_xvfb 800x600 320x240

# A host on its own: the preview fills it, turns, and ends when its owner
# destroys it.
start_host --at 100,80
start_vexlar /p "$HOST"
check "the preview stands at the host's origin with the host's size" wait_for 5 embedded
check "a cel of the strip is drawn at (13, 17)" wait_for 3 shows_a_cel 100 80
check "the rest of the host is black" black_around_cel 100 80
first=$(shown_cel 100 80)
check "the image turns" wait_for 3 turns "$first"
echo destroy >&"$HOST_IN"
check "destroying the host ends the preview within a second" ends_within 1 "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"

# A host inside a dialog goes with the dialog.
start_host --in-dialog --at 200,150
start_vexlar /p "$HOST"
check "the preview also stands in a host inside a dialog" wait_for 5 embedded
check "and draws there" wait_for 3 shows_a_cel $((200 + 24)) $((150 + 24))
echo destroy >&"$HOST_IN"
check "destroying the dialog ends the preview within a second" ends_within 1 "$VEXLAR_PID"

# The host's owner killed outright: the X server takes the window away.
start_host --at 100,80
start_vexlar /p "$HOST"
wait_for 5 embedded
kill -9 "$HOST_PID"
wait "$HOST_PID" 2>/dev/null  # quietly: the shell would report the kill
check "killing the host's owner ends the preview within a second" ends_within 1 "$VEXLAR_PID"

# The host's owner closes its connection and lives on.
start_host --at 100,80
start_vexlar /p "$HOST"
wait_for 5 embedded
echo disconnect >&"$HOST_IN"
check "the host's connection closing ends the preview within a second" \
  ends_within 1 "$VEXLAR_PID"
check "while the host's owner lives on" running "$HOST_PID"
kill "$HOST_PID"

# Ids that name no usable host. A listener on the root window hears every
# top-level window made or shown; the toolkit's own tiny unmapped helper
# window is all that may be made, no form and nothing shown.
DISPLAY=$DISPLAY.1 start_host
other_screen=$HOST
root=$(($(xwininfo -root | awk '/Window id:/ {print $4}')))
xev -root -event substructure >"$E2E_TMP/xev.txt" 2>&1 &
E2E_PIDS+=($!)
# The listener is known to listen once it has heard a window of the test's.
listening() {
  local heard=0
  start_host --at 600,400
  wait_for 1 grep -q "window $(printf '0x%x' "$HOST")," "$E2E_TMP/xev.txt" && heard=1
  echo destroy >&"$HOST_IN"
  [ "$heard" = 1 ]
}
check "the listener hears windows made" wait_for 10 listening

# windows_seen_since LINE: windows made larger than 3x3, or shown, since
# that line of the listener's log.
windows_seen_since() {
  tail -n +"$1" "$E2E_TMP/xev.txt" | awk '
    /^MapNotify/ { n++ }
    created { created = 0; w = $0; h = $0
              sub(/.*width /, "", w); sub(/,.*/, "", w); sub(/.*height /, "", h)
              if (w + 0 > 3 || h + 0 > 3) n++ }
    /^CreateNotify/ { created = 1 }
    END { print n + 0 }'
}

for args in "/p" "/p 0" "/p abc" "/p 123456789" "/p $root" "/p $other_screen"; do
  from=$(($(wc -l <"$E2E_TMP/xev.txt") + 1))
  start_vexlar $args
  check "'$args' ends at once, with status 0" ends_within 3 "$VEXLAR_PID"
  check "'$args' neither makes nor shows a window" test "$(windows_seen_since "$from")" = 0
  check "'$args' leaves no window named Preview" bash -c "! xdotool search --name '^Preview$'"
  check "'$args' prints nothing" test ! -s "$E2E_TMP/out.txt"
done
finish
