#!/usr/bin/env bash
# vexlar.scr /p HWND under Wine, in a host window made by a Windows test
# program the way the Screen Saver settings make their sample monitor: the
# preview is one window inside the host, filling it, and paints the whole
# host black with a cel of the preview strip at its centre, turning; it
# opens no window of its own on the screen, and ends when the host goes,
# also when the host is a child of another window.
#
# Wine 8 does not show a window of one process inside another's on the X
# screen (its drawing stays with the program that owns it), so where this
# Wine cannot show the test program's own such window, the pixels are left
# to the Linux preview test and this test checks the rest through Windows'
# eyes.
source "$(dirname "$0")/lib.sh" "$1"
[ -f "$DATA/potpreview.bmp" ] || { echo "the preview strip is missing: build vexlar_data"; exit 1; }
start_xvfb 800x600

# The cels of the strip, each as the checksum of its pixels.
CELS=()
for n in 0 1 2 3 4 5 6 7 8; do
  CELS+=("$(convert "$DATA/potpreview.bmp" -crop "126x78+$((1 + 126 * n))+1" +repage \
    -depth 8 rgb:- | md5sum | cut -d' ' -f1)")
done

# shown_cel: which cel stands at the centre of the 152x112 host, at (13, 17)
# of its client area, or "none".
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
# The host is black apart from the cel: none of its own grey shows.
black_around_cel() {
  [ "$(import -window root -crop "152x112+$HOST_X+$HOST_Y" +repage png:- 2>/dev/null |
    convert - -fill black -draw 'rectangle 13,17 138,94' -format '%[max]' info:)" = 0 ]
}
only_the_host_shown() { [ "$(window_texts | grep -vc '^"Vexlar test host"')" = 0 ]; }
children() { wine "$HOST_WINDOW" --children "$HOST" 2>/dev/null | tr -d '\r'; }
# The host holds one window, of another process, filling it.
embedded() { [ "$(children | sed 's/^"[^"]*" //')" = "0,0 152x112 visible foreign" ]; }
magenta() { [ "$(pixel $((HOST_X + 76)) $((HOST_Y + 56)))" = ff00ff ]; }

# Can this Wine show a window of one process inside another's?
start_host_window --size 152x112 --at 400,300
wine "$HOST_WINDOW" --paint-into "$HOST" >/dev/null 2>&1 &
painter=$!
E2E_PIDS+=("$painter")
SHOWN=0
wait_for 5 magenta && SHOWN=1
echo close >&"$HOST_IN"
check "the probe's host goes" wait_for 20 gone "$HOST_PID"
check "and the probe's window with it" wait_for 20 gone "$painter"
[ "$SHOWN" = 1 ] || echo "note: this Wine does not show a window inside another process's;" \
  "the preview's pixels are not checked here"
# pixels CHECK...: runs the check where the screen can show the preview.
pixels() { [ "$SHOWN" = 1 ] && check "$@"; }

start_host_window --size 152x112 --at 100,80
check "the host window is grey before the preview starts" \
  test "$(pixel $((HOST_X + 1)) $((HOST_Y + 1)))" = 808080
start_vexlar /p "$HOST"
check "the preview is one window inside the host, filling it" wait_for 20 embedded
pixels "a cel of the preview strip stands at the centre of the host" wait_for 20 shows_a_cel
pixels "the rest of the host is black" black_around_cel
pixels "the image turns" wait_for 3 turns "$(shown_cel)"
check "the preview shows no window of its own besides the host" only_the_host_shown
check "the preview runs while its host is there" stays_running 1 "$VEXLAR_PID"
echo close >&"$HOST_IN"
check "the host goes" wait_for 10 gone "$HOST_PID"
check "and the preview ends with it" ends_within 5 "$VEXLAR_PID"

# The host as a child of another window, as the sample monitor is a child
# of the settings dialog: closing that window ends the preview.
start_host_window --size 152x112 --at 200,150 --in-frame
start_vexlar /p "$HOST"
check "the preview also stands in a host inside another window" wait_for 20 embedded
pixels "and draws there" wait_for 20 shows_a_cel
echo close >&"$HOST_IN"
check "closing the outer window ends the preview" ends_within 10 "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
