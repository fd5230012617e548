#!/usr/bin/env bash
# The full-screen saver on a headless sway: a layer surface over each output
# with a scene of the output's own size (the tiled background from its
# top-left corner, the centred torch at its centre), pixel for pixel; an
# output added during the run gets its scene, one taken away goes quietly; a
# key or a click ends the run, moving the pointer and a key already held at
# the start do not; the signals end it; a second saver on the same display
# ends at once.
source "$(dirname "$0")/wayland_lib.sh" "$1"
start_sway
two_outputs 1024x768 1 0,0 800x600 1 1024,0
torch_settings 0
torch_scenes "$E2E_TMP/first" 1024x768 0
torch_scenes "$E2E_TMP/second" 800x600 0

# A key held down when the saver starts (the one that started it) does not
# end it; its release does not either.
wtype -s 300 -P space -s 2000 -p space >/dev/null 2>&1 &
HOLDER=$!
E2E_PIDS+=("$HOLDER")
sleep 0.5
start_vexlar /s
check_scenes "the first output shows its scene: tiled background, torch at its centre" \
  wayland-saver-first wayland-saver-second
# frame_buffers: where the shared-memory buffers of a whole frame lie that
# the saver holds (1 MB and more; the cover's are one pixel), one a line.
frame_buffers() {
  local range rest
  grep vexlar-frame "/proc/$VEXLAR_PID/maps" | while read -r range rest; do
    (( 0x${range#*-} - 0x${range%-*} >= 1048576 )) && echo "$range"
  done
}
buffers=$(frame_buffers)
count=$(echo "$buffers" | grep -c .)
check "two or three frame buffers an output ($count for two)" test "$count" -ge 4 -a "$count" -le 6
stays_running 1 "$VEXLAR_PID"
check "the same buffers frame after frame, none made anew" test "$(frame_buffers)" = "$buffers"
wait "$HOLDER"
check "a key held when the saver started does not end it" stays_running 1 "$VEXLAR_PID"

check "no second saver on the same display: it ends at once" \
  timeout $((5 * E2E_STRETCH)) "$VEXLAR" /s
check "the first saver goes on" running "$VEXLAR_PID"

point_at 300,200
point_at 1500,400
check "moving the pointer does not end the run" stays_running 1 "$VEXLAR_PID"

THIRD=$(add_output)
set_output "$THIRD" 640x480 1 1824,0
torch_scenes "$E2E_TMP/third" 640x480 0
check "an output added during the run gets its scene" \
  wait_for 10 output_shows "$THIRD" 0 0 "$E2E_TMP"/third?.png
check "the first output still shows its scene" output_shows HEADLESS-1 0 0 "$E2E_TMP"/first?.png
keep_shot "$THIRD" wayland-saver-added

# Headless sway cannot remove an output, but one switched off goes from the
# clients (its wl_output global and the layer surfaces on it) all the same.
swaymsg output "$THIRD" disable >/dev/null
check "an output switched off during the run: the run goes on" stays_running 1 "$VEXLAR_PID"
check "and the outputs that stay show their scenes" \
  wait_for 5 output_shows "$SECOND" 0 0 "$E2E_TMP"/second?.png

press space
check "a key ends the run, with status 0" ends_within 3 "$VEXLAR_PID"
check "the outputs show the desktop again" wait_for 5 output_black "$SECOND"

start_vexlar /s
check "started again" wait_for 10 output_shows "$SECOND" 0 0 "$E2E_TMP"/second?.png
point_at 1200,300 click
check "a click ends the run" ends_within 3 "$VEXLAR_PID"

for signal in TERM INT HUP; do
  start_vexlar /s
  wait_for 10 output_shows HEADLESS-1 0 0 "$E2E_TMP"/first?.png
  kill -"$signal" "$VEXLAR_PID"
  check "SIG$signal ends the run promptly" ends_within 1 "$VEXLAR_PID"
done
check "nothing was said on stderr" test ! -s "$E2E_TMP/out.txt"
finish
