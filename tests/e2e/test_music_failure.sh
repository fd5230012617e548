#!/usr/bin/env bash
# A tune after the first that cannot be played silences the music, and the
# saver goes on covering the screen: ending the run there would uncover it
# while the user is away. The program runs from a folder of the test's own,
# whose data holds the pictures, a first tune that ends after a second and
# no second tune. No sound server is needed: without one the tunes play
# silently.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
export HOME=$E2E_TMP/home
mkdir -p "$HOME/.config/pulse"
# No sound server may start behind the test's back.
echo "autospawn = no" >"$HOME/.config/pulse/client.conf"

mkdir -p "$E2E_TMP/app/data"
cp "$VEXLAR" "$E2E_TMP/app/vexlar"
cp "$DATA"/*.bmp "$DATA"/*.png "$E2E_TMP/app/data/"
# Tune 1 of the first choice: one key held for a second (96 ticks a quarter
# note at the standard 120 beats a minute), then the end of the track.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60' >"$E2E_TMP/app/data/lanfa1.Mid"
printf 'MTrk\x00\x00\x00\x0d\x00\x90\x3c\x64\x81\x40\x80\x3c\x00\x00\xff\x2f\x00' \
  >>"$E2E_TMP/app/data/lanfa1.Mid"
VEXLAR=$E2E_TMP/app/vexlar
printf '[Vexlar]\nmusicchoice= 0\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
start_xvfb 800x600

leaf=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
covered() { [ "$(pixel 1 1)" = "$leaf" ]; }

# The music is looked at every ten seconds; the tests' build of the program
# looks every second, so that the test need not sleep through the looks.
# Tune 1 ends after a second and the synthesiser's last notes fade for two
# more; eight seconds and as many looks in, tune 2 has been tried.
export VEXLAR_TEST_TIME_DIVISOR=10
start_vexlar /s
check "the saver covers the screen" wait_for 5 covered
check "the saver runs on once tune 2 fails to play" stays_running 8 "$VEXLAR_PID"
check "and still covers the screen" covered
first=$(import -window root png:- | md5sum)
check "the images still move" \
  wait_for 3 bash -c "[ \"\$(import -window root png:- | md5sum)\" != '$first' ]"
xdotool key space
check "a key ends the run" wait_for 2 gone "$VEXLAR_PID"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
