#!/usr/bin/env bash
# vexlar.scr /p HWND under Wine: the preview of ../scenarios/preview.sh, in
# a host window made by a Windows test program the way the Screen Saver
# settings make their sample monitor.
#
# Wine 8 does not show a window of one process inside another's on the X
# screen (its drawing stays with the program that owns it), so where this
# Wine cannot show the test program's own such window, the pixels are left
# to the Linux preview test and this test checks the rest through Windows'
# eyes.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
start_xvfb 800x600

# Can this Wine show a window of one process inside another's?
magenta() { [ "$(pixel $((HOST_X + 76)) $((HOST_Y + 56)))" = ff00ff ]; }
start_host_window --size 152x112 --at 400,300
wine "$HOST_WINDOW" --paint-into "$HOST" >/dev/null 2>&1 &
painter=$!
E2E_PIDS+=("$painter")
PREVIEW_PIXELS=0
wait_for 5 magenta && PREVIEW_PIXELS=1
echo close >&"$HOST_IN"
check "the probe's host goes" wait_for 20 gone "$HOST_PID"
check "and the probe's window with it" wait_for 20 gone "$painter"
[ "$PREVIEW_PIXELS" = 1 ] || echo "note: this Wine does not show a window inside another process's;" \
  "the preview's pixels are not checked here"

source "$(dirname "$0")/../scenarios/preview.sh"
finish
