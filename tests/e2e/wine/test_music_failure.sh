#!/usr/bin/env bash
# Music that cannot be played under Wine, as on Linux: the saver runs on,
# silent, covering the screen, with no box in the way. Headless Wine has no
# MIDI device, so the tunes of the build's data fail to play; and a copy of
# the program whose data lacks the tunes altogether fails to open them.
source "$(dirname "$0")/lib.sh" "$1"
# The music is looked at every ten seconds; the tests' build of the program
# looks every second, so that the test need not sleep through the look.
export VEXLAR_TEST_TIME_DIVISOR=10
start_xvfb 800x600
settings "musicchoice= 0" "background= 0"

leaf=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
covered() { [ "$(pixel 1 1)" = "$leaf" ]; }
# Windows sees one visible window: the saver's own, no message box.
one_window() { [ "$(window_texts | wc -l)" = 1 ]; }
moving() {
  local shown
  shown=$(import -window root png:- | md5sum)
  wait_for 3 bash -c "[ \"\$(import -window root png:- | md5sum)\" != '$shown' ]"
}

# silent_run WHAT: the run covers the screen and goes on past the music's
# first looks, with its images moving and no box, until a key.
silent_run() {
  check "$1: the saver covers the screen" wait_for 20 covered
  check "$1: the saver runs on past the music's first look" stays_running 3 "$VEXLAR_PID"
  check "$1: no box appears" one_window
  check "$1: it still covers the screen" covered
  check "$1: the images still move" moving
  xdotool key space
  check "$1: a key ends the run" wait_for 5 gone "$VEXLAR_PID"
  check "$1: nothing was printed" test ! -s "$E2E_TMP/out.txt"
}

check "the data has the tunes of the first music choice" test -s "$DATA/lanfa1.Mid"
start_vexlar /s
silent_run "no MIDI device"

# The program and its pictures in a folder of their own, without any tune.
mkdir -p "$E2E_TMP/app"
cp "$VEXLAR" "$E2E_TMP/app/vexlar.scr"
cp "$DATA"/*.bmp "$DATA"/*.png "$E2E_TMP/app/"
VEXLAR=$E2E_TMP/app/vexlar.scr
start_vexlar /s
silent_run "no tune files"
finish
