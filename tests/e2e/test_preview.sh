#!/usr/bin/env bash
# The preview under a real X server, in host windows made by the test's own
# X client the way a settings panel makes its sample monitor: the preview
# fills the host, turns its image in the middle, follows the host's size and
# ends with the host, however the host goes. An id that names no window to
# draw into (a pixmap, an input-only window, the root window) ends the run at
# once without a window of ours ever appearing: the root window never goes
# away, so a preview shown there would never end, and in the others it would
# run unseen.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
[ -x "$HOST_TOOL" ] || { echo "the host tool is missing: build the preview_host target"; exit 1; }
[ -f "$DATA/potpreview.bmp" ] || { echo "the preview strip is missing: build vexlar_data"; exit 1; }

# embedded [WxH]: the host's only child is a window of ours filling it from
# its origin, at the host's size (152x112 unless given).
embedded() {
  local tree child
  tree=$(xwininfo -id "$HOST" -tree) || return 1
  grep -q '^ *1 child:' <<<"$tree" || return 1
  child=$(grep -E "^ *0x[0-9a-f]+ \"Preview\": .* ${1:-152x112}\+0\+0 " <<<"$tree" |
    awk '{print $1}')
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

# black_around_cel LEFT TOP [WxH]: the host's area is black apart from the
# cel; none of the host's own grey shows.
black_around_cel() {
  [ "$(import -window root -crop "${3:-152x112}+$1+$2" +repage png:- |
    convert - -fill black -draw 'rectangle 13,17 138,94' -format '%[max]' info:)" = 0 ]
}

turns() {
  local first=$1 now
  now=$(shown_cel 100 80)
  [ "$now" != none ] && [ "$now" != "$first" ]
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
check "destroying the host ends the preview" ends_within 1 "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"

# The id as the saver frameworks write it, in hexadecimal, names the same
# host.
start_host --at 100,80
start_vexlar /p "$(printf '0x%x' "$HOST")"
check "'/p 0x<id>' embeds the preview like the decimal id" wait_for 5 embedded
check "and draws there" wait_for 3 shows_a_cel 100 80
echo destroy >&"$HOST_IN"
check "and ends with the host" ends_within 1 "$VEXLAR_PID"

# The host resized: the preview window follows its size, painting all of it,
# while the cel stays where it was.
start_host --at 100,80
start_vexlar /p "$HOST"
wait_for 5 embedded
wait_for 3 shows_a_cel 100 80
echo "resize 260x190" >&"$HOST_IN"
check "a larger host is filled by the preview" wait_for 3 embedded 260x190
first=$(shown_cel 100 80)
check "the cel still turns at (13, 17)" wait_for 3 turns "$first"
check "with black all around it: no part of the larger host is left grey" \
  black_around_cel 100 80 260x190
echo "resize 120x90" >&"$HOST_IN"
check "a smaller host holds a preview of its own size" wait_for 3 embedded 120x90
echo destroy >&"$HOST_IN"
check "the resized host's end ends the preview" ends_within 1 "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"

# A host inside a dialog goes with the dialog.
start_host --in-dialog --at 200,150
start_vexlar /p "$HOST"
check "the preview also stands in a host inside a dialog" wait_for 5 embedded
check "and draws there" wait_for 3 shows_a_cel $((200 + 24)) $((150 + 24))
echo destroy >&"$HOST_IN"
check "destroying the dialog ends the preview" ends_within 1 "$VEXLAR_PID"

# The host's owner killed outright: the X server takes the window away.
start_host --at 100,80
start_vexlar /p "$HOST"
wait_for 5 embedded
kill -9 "$HOST_PID"
wait "$HOST_PID" 2>/dev/null  # quietly: the shell would report the kill
check "killing the host's owner ends the preview" ends_within 1 "$VEXLAR_PID"

# The host's owner closes its connection and lives on.
start_host --at 100,80
start_vexlar /p "$HOST"
wait_for 5 embedded
echo disconnect >&"$HOST_IN"
check "the host's connection closing ends the preview" \
  ends_within 1 "$VEXLAR_PID"
check "while the host's owner lives on" running "$HOST_PID"
kill "$HOST_PID"

# Ids that name no usable host. A listener on the root window hears every
# top-level window made or shown; the toolkit's own tiny unmapped helper
# window is all that may be made, no form and nothing shown.
DISPLAY=$DISPLAY.1 start_host
other_screen=$HOST
root=$(($(xwininfo -root | awk '/Window id:/ {print $4}')))
check "the listener hears windows made" watch_windows
# Ids of things that are no window to draw into, alive while they are offered.
start_host --at 500,300 --pixmap --input-only
check "the host tool offers a pixmap and an input-only window" \
  test -n "$HOST_PIXMAP" -a -n "$HOST_INPUT_ONLY"

for args in "/p" "/p 0" "/p abc" "/p 123456789" "/p $root" "/p $other_screen" \
  "/p $HOST_PIXMAP" "/p $HOST_INPUT_ONLY" "/p $(printf '0x%x' "$HOST_INPUT_ONLY")"; do
  from=$(windows_log_end)
  start_vexlar $args
  check "'$args' ends at once, with status 0" ends_within 3 "$VEXLAR_PID"
  check "'$args' neither makes nor shows a window" test "$(windows_seen_since "$from")" = 0
  check "'$args' leaves no window named Preview" bash -c "! xdotool search --name '^Preview$'"
  check "'$args' prints nothing" test ! -s "$E2E_TMP/out.txt"
done
finish
