#!/usr/bin/env bash
# A compositor that stalls: sway stopped (SIGSTOP) for a while during a run
# at the fastest speed, where the saver draws a frame every 10 ms, with
# the default images. The
# saver must neither treat the full socket as a lost connection nor quit:
# once sway goes on, the scene shows, the run goes on, and a key ends it.
# STALL seconds (default 10; the saver used to quit after 2 s at this
# speed, 15 s at the default one).
source "$(dirname "$0")/wayland_lib.sh" "$1"
STALL=${STALL:-10}
start_sway
set_output HEADLESS-1 1024x768
printf "[Vexlar]\nspeed=1\nmusicchoice= 3\n" >"$SETTINGS"
# The default images fly about: the scene is the leaves' tile showing on
# most of the output, and frames that differ.
background_picture "$E2E_TMP/leaves.png" 1024x768 0
scene_shows() {
  local differ
  grab HEADLESS-1 "$E2E_TMP/shot.ppm" || return 1
  differ=$(compare -metric AE "$E2E_TMP/shot.ppm" "$E2E_TMP/leaves.png" null: 2>&1)
  [ "${differ%%[.e ]*}" -lt $((1024 * 768 / 2)) ]
}

start_vexlar /s
check "the scene shows" wait_for 10 scene_shows
kill -STOP "$SWAY_PID"
sleep "$STALL"
check "the saver outlives a ${STALL} s stall of the compositor" running "$VEXLAR_PID"
kill -CONT "$SWAY_PID"
check "the run goes on once the compositor does" stays_running 2 "$VEXLAR_PID"
check "and the scene shows after it" wait_for 10 scene_shows
check "the frames go on: the images move" wait_for 10 bash -c \
  "! cmp -s <(grim -t ppm -o HEADLESS-1 - | md5sum) <(sleep 0.3; grim -t ppm -o HEADLESS-1 - | md5sum)"
press space
check "a key ends the run" ends_within 5 "$VEXLAR_PID"
check "and nothing was said on stderr" test ! -s "$E2E_TMP/out.txt"
finish
