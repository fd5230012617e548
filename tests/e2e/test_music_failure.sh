#!/usr/bin/env bash
# A tune after the first that cannot be played silences the music, and the
# saver goes on covering the screen (scenarios/music_failure.sh): ending the
# run there would uncover it while the user is away. The program runs from a
# folder of the test's own, whose data holds the pictures, a first tune that
# ends after a second and no second tune. No sound server is needed: without
# one the tunes play silently.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
export HOME=$E2E_TMP/home
mkdir -p "$HOME/.config/pulse"
# No sound server may start behind the test's back.
echo "autospawn = no" >"$HOME/.config/pulse/client.conf"

pictures_copy
# Tune 1 of the first choice: one key held for a second (96 ticks a quarter
# note at the standard 120 beats a minute), then the end of the track.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60' >"$APP/data/lanfa1.Mid"
printf 'MTrk\x00\x00\x00\x0d\x00\x90\x3c\x64\x81\x40\x80\x3c\x00\x00\xff\x2f\x00' \
  >>"$APP/data/lanfa1.Mid"
settings 'musicchoice= 0'
start_xvfb 800x600
source "$(dirname "$0")/scenarios/music_failure.sh"

# Tune 1 ends after a second and the synthesiser's last notes fade for two
# more; eight seconds and as many looks in, tune 2 has been tried.
start_vexlar /s
silent_run "tune 2 fails to play" 8
finish
