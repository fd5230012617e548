#!/usr/bin/env bash
# On Windows the saver's switches are its "/" switches alone: the Linux
# program's options (hack mode's -root and --window-id, --help, --version)
# are words it does not know, and a word it does not know starts the
# full-screen saver, which a key ends, as any other. Nothing is drawn on the
# desktop outside the saver's own windows, nothing printed, and no run is
# left behind.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb 800x600
settings "musicchoice= 3" "background= 0"

start_host_window --size 300x200 --at 20,20
desktop_grey() { [ "$(pixel $((HOST_X + 5)) $((HOST_Y + 5)))" = 808080 ]; }
check "a window of the desktop shows grey" desktop_grey

for switches in "-root" "--root" "--window-id $HOST" "-window-id 0x10" "--help" "--version"; do
  # shellcheck disable=SC2086 # one word or two, as typed
  start_vexlar $switches
  check "$switches: the full-screen saver starts" wait_for 20 leaves_shown
  check "$switches: over the desktop's window too" \
    bash -c "[ \"\$(pixel $((HOST_X + 5)) $((HOST_Y + 5)))\" != 808080 ]"
  xdotool key space
  check "$switches: a key ends it" wait_for 5 gone "$VEXLAR_PID"
  check "$switches: the desktop shows again as it was" wait_for 5 desktop_grey
  check "$switches: nothing was printed" test ! -s "$E2E_TMP/out.txt"
done
finish
