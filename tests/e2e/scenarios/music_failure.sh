# Music that cannot be played, on Linux and on Windows alike: the saver
# runs on, silent, covering the screen with its images screen_moves and no box in
# the way, until a key. Sourced by each system's test_music_failure.sh after
# its lib.sh and driver.sh; the test sets up the tunes that fail and calls
# silent_run for each run it starts.

# The music is looked at every ten seconds; the tests' build of the program
# looks every second, so that the test need not sleep through the looks.
export VEXLAR_TEST_TIME_DIVISOR=10

# silent_run WHAT SECONDS: the run just started covers the screen and goes
# on for SECONDS, past the music's looks that fail, with its images moving
# and no box, until a key.
silent_run() {
  check "$1: the saver covers the screen" wait_for "$(start_time 5)" leaves_shown
  check "$1: the saver runs on past the music's looks" stays_running "$2" "$VEXLAR_PID"
  check "$1: no box appears" test "$(windows_shown)" = 1
  check "$1: it still covers the screen" leaves_shown
  check "$1: the images still move" screen_moves
  xdotool key space
  check "$1: a key ends the run" wait_for "$(reply_time 2)" gone "$VEXLAR_PID"
  check "$1: nothing was printed" test ! -s "$E2E_TMP/out.txt"
}
