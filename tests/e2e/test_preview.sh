#!/usr/bin/env bash
# The preview under a real X server, in host windows made by the test's own
# X client the way a settings panel makes its sample monitor: on top of
# scenarios/preview.sh, the preview takes the id in hexadecimal, follows the
# host's size and ends with the host however the host goes. An id that
# names no window to draw into (a pixmap, an input-only window, the root
# window) ends the run at once without a window of ours ever appearing: the
# root window never goes away, so a preview shown there would never end, and
# in the others it would run unseen.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
[ -x "$HOST_TOOL" ] || { echo "the host tool is missing: build the preview_host target"; exit 1; }

# A second screen, so that a window there can be offered.
start_xvfb 800x600 320x240
source "$(dirname "$0")/scenarios/preview.sh"

# The id as the saver frameworks write it, in hexadecimal, names the same
# host.
start_preview_host --at 100,80
start_vexlar /p "$(printf '0x%x' "$HOST")"
check "'/p 0x<id>' embeds the preview like the decimal id" wait_for 5 embedded
check "and draws there" wait_for 3 shows_a_cel
close_host
check "and ends with the host" ends_within 1 "$VEXLAR_PID"

# The host resized: the preview window follows its size, painting all of it,
# while the cel stays where it was.
start_preview_host --at 100,80
start_vexlar /p "$HOST"
wait_for 5 embedded
wait_for 3 shows_a_cel
echo "resize 260x190" >&"$HOST_IN"
check "a larger host is filled by the preview" wait_for 3 embedded 260x190
first=$(shown_cel)
check "the cel still turns at (13, 17)" wait_for 3 turns "$first"
check "with black all around it: no part of the larger host is left grey" \
  black_around_cel 260x190
echo "resize 120x90" >&"$HOST_IN"
check "a smaller host holds a preview of its own size" wait_for 3 embedded 120x90
close_host
check "the resized host's end ends the preview" ends_within 1 "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"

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
