#!/usr/bin/env bash
# Music that cannot be played under Wine, as on Linux
# (../scenarios/music_failure.sh). Headless Wine has no MIDI device, so the
# tunes of the build's data fail to play; and a copy of the program whose
# data lacks the tunes altogether fails to open them.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
start_xvfb 800x600
settings "musicchoice= 0" "background= 0"
source "$(dirname "$0")/../scenarios/music_failure.sh"

check "the data has the tunes of the first music choice" test -s "$DATA/lanfa1.Mid"
start_vexlar /s
silent_run "no MIDI device" 3

# The program and its pictures in a folder of their own, without any tune.
pictures_copy
start_vexlar /s
silent_run "no tune files" 3
finish
