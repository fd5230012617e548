# Music that cannot be played, on Linux and on Windows alike: the saver
# runs on, silent, covering the screen with its images moving and no box in
# the way, until a key. Sourced by each system's test_music_failure.sh after
# its lib.sh and driver.sh; the test sets up the tunes that fail and calls
# silent_run for each run it starts.

# The music is looked at every ten seconds; the tests' build of the program
# looks every second, so that the test need not sleep through the looks.
export VEXLAR_TEST_TIME_DIVISOR=10

leaf=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
covered() { [ "$(pixel 1 1)" = "$leaf" ]; }
moving() {
  local shown
  shown=$(import -window root png:- | md5sum)
  wait_for 3 bash -c "[ \"\$(import -window root png:- | md5sum)\" != '$shown' ]"
}

# silent_run WHAT SECONDS: the run just started covers the screen and goes
# on for SECONDS, past the music's looks that fail, with its images moving
# and no box, until a key.
silent_run() {
  check "$1: the saver covers the screen" wait_for "$(start_time 5)" covered
  check "$1: the saver runs on past the music's looks" stays_running "$2" "$VEXLAR_PID"
  check "$1: no box appears" test "$(windows_shown)" = 1
  check "$1: it still covers the screen" covered
  check "$1: the images still move" moving
  xdotool key space
  check "$1: a key ends the run" wait_for "$(reply_time 2)" gone "$VEXLAR_PID"
  check "$1: nothing was printed" test ! -s "$E2E_TMP/out.txt"
}
