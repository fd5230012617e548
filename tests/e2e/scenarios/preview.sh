# The preview in a host window made the way a settings panel makes its
# sample monitor, on Linux and on Windows alike: the preview is one window
# inside the host, filling it; it paints the whole host black with a cel of
# the preview strip at (13, 17), turning; it shows no window of its own
# besides the host and ends when the host goes, also when the host is a
# child of another window. Sourced by each system's test_preview.sh after
# its lib.sh, driver.sh and start_xvfb; where the screen cannot show the
# preview's pixels (PREVIEW_PIXELS=0) the checks of pixels are left out.
[ -f "$DATA/potpreview.bmp" ] || { echo "the preview strip is missing: build vexlar_data"; exit 1; }

# pixels CHECK...: runs the check where the screen shows the preview.
pixels() { [ "${PREVIEW_PIXELS:-1}" = 1 ] && check "$@"; }

# The cels of the strip, each as the checksum of its pixels.
CELS=()
for n in 0 1 2 3 4 5 6 7 8; do
  CELS+=("$(convert "$DATA/potpreview.bmp" -crop "126x78+$((1 + 126 * n))+1" +repage \
    -depth 8 rgb:- | md5sum | cut -d' ' -f1)")
done

# shown_cel: which cel stands at (13, 17) of the last host started, or
# "none".
shown_cel() {
  local sum n
  sum=$(import -window root -crop "126x78+$((HOST_X + 13))+$((HOST_Y + 17))" +repage -depth 8 \
    rgb:- 2>/dev/null | md5sum | cut -d' ' -f1)
  for n in "${!CELS[@]}"; do
    [ "${CELS[$n]}" = "$sum" ] && { echo "$n"; return; }
  done
  echo none
}
shows_a_cel() { [ "$(shown_cel)" != none ]; }
turns() { local now; now=$(shown_cel); [ "$now" != none ] && [ "$now" != "$1" ]; }

# black_around_cel [WxH]: the host (152x112 unless given) is black apart
# from the cel; none of the host's own grey shows.
black_around_cel() {
  [ "$(import -window root -crop "${1:-152x112}+$HOST_X+$HOST_Y" +repage png:- 2>/dev/null |
    convert - -fill black -draw 'rectangle 13,17 138,94' -format '%[max]' info:)" = 0 ]
}

start_preview_host --size 152x112 --at 100,80
check "the host window is grey before the preview starts" \
  test "$(pixel $((HOST_X + 1)) $((HOST_Y + 1)))" = 808080
start_vexlar /p "$HOST"
check "the preview is one window inside the host, filling it" wait_for "$(start_time 5)" embedded
pixels "a cel of the preview strip stands at (13, 17) of the host" \
  wait_for "$(start_time 3)" shows_a_cel
pixels "the rest of the host is black" black_around_cel
pixels "the image turns" wait_for 3 turns "$(shown_cel)"
check "the preview shows no window of its own besides the host" only_the_host_shown
check "the preview runs while its host is there" stays_running 1 "$VEXLAR_PID"
close_host
check "the host goes" wait_for "$(reply_time 5)" gone "$HOST_PID"
check "and the preview ends with it" ends_within "$(reply_time 1)" "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"

# The host as a child of another window, as the sample monitor is a child
# of the settings dialog: closing that window ends the preview.
start_preview_host --size 152x112 --at 200,150 --in-window
start_vexlar /p "$HOST"
check "the preview also stands in a host inside another window" \
  wait_for "$(start_time 5)" embedded
pixels "and draws there" wait_for "$(start_time 3)" shows_a_cel
close_host
check "closing the outer window ends the preview" ends_within "$(reply_time 1)" "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
