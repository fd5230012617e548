#!/usr/bin/env bash
# Wallpaper mode on a headless sway: -root draws a scene of each output's
# own size on its background layer, below every window; keys and clicks do
# not end it, a full-screen saver and a window show above it, outputs added
# during the run get their scene; SIGTERM, SIGINT and SIGHUP end it. Hack
# mode proper (a framework's window named by XSCREENSAVER_WINDOW) is still
# refused on Wayland.
source "$(dirname "$0")/wayland_lib.sh" "$1"
# Vexlar in swaybg's place, as the README has it: sway stacks a newer
# background surface below an older one, so swaybg would hide it.
SWAY_BACKGROUND="swaybg_command -"
start_sway
two_outputs 1024x768 1 0,0 800x600 1 1024,0
# The settings file's black background is the full-screen saver's; the
# wallpaper's own option gives it the leaves, so the two tell apart on the
# screen.
torch_settings 3
WALLPAPER=(-root --background leaves)
torch_scenes "$E2E_TMP/first" 1024x768 0
torch_scenes "$E2E_TMP/second" 800x600 0
torch_scenes "$E2E_TMP/saver" 1024x768 3
wallpaper_shows() { output_shows HEADLESS-1 0 0 "$E2E_TMP"/first?.png; }

start_vexlar "${WALLPAPER[@]}"
check "the first output's background shows its scene" wait_for 10 wallpaper_shows
check "the second output shows a scene of its own size" \
  wait_for 5 output_shows "$SECOND" 0 0 "$E2E_TMP"/second?.png
keep_shot HEADLESS-1 wayland-wallpaper
press space
point_at 500,400 click
check "keys and clicks do not end it" stays_running 2 "$VEXLAR_PID"
check "and it still shows" wallpaper_shows

# A second program of ours above it: the full-screen saver, on the overlay
# layer, is not refused by the wallpaper and shows above it; a key ends the
# saver and the wallpaper shows again.
WALL_PID=$VEXLAR_PID
start_vexlar /s
SAVER_PID=$VEXLAR_PID
check "a full-screen saver starts above the wallpaper" \
  wait_for 10 output_shows HEADLESS-1 0 0 "$E2E_TMP"/saver?.png
press space
check "a key ends the saver" ends_within 5 "$SAVER_PID"
check "the wallpaper goes on, seen again" wait_for 5 wallpaper_shows
check "it did not end on that key" running "$WALL_PID"

# A window (the options dialog, floating) stays above the wallpaper's frames.
start_vexlar /c
DIALOG_PID=$VEXLAR_PID
VEXLAR_PID=$WALL_PID
corner_is_scene() {
  convert "$E2E_TMP/first0.png" -crop 200x100+0+0 +repage "$E2E_TMP/corner.png" &&
    output_shows HEADLESS-1 0 0 "$E2E_TMP/corner.png"
}
covered() { ! wallpaper_shows && corner_is_scene; }
check "a window shows above the wallpaper, the scene around it" wait_for 15 covered
check "and stays above its frames" stays_running 2 "$WALL_PID"
check "still above" covered
keep_shot HEADLESS-1 wayland-wallpaper-window
kill "$DIALOG_PID"
wait "$DIALOG_PID" 2>/dev/null

THIRD=$(add_output)
set_output "$THIRD" 640x480 1 1824,0
torch_scenes "$E2E_TMP/third" 640x480 0
check "an output added during the run gets its scene" \
  wait_for 10 output_shows "$THIRD" 0 0 "$E2E_TMP"/third?.png
swaymsg output "$THIRD" disable >/dev/null
check "an output switched off: the run goes on" stays_running 1 "$WALL_PID"
check "and the others keep their scenes" \
  wait_for 5 output_shows "$SECOND" 0 0 "$E2E_TMP"/second?.png

kill -TERM "$WALL_PID"
check "SIGTERM ends it, with status 0" ends_within 3 "$WALL_PID"
wallpaper_gone() { ! wallpaper_shows; }
check "the background is the compositor's again" wait_for 5 wallpaper_gone
for signal in INT HUP; do
  start_vexlar "${WALLPAPER[@]}"
  wait_for 10 wallpaper_shows
  kill -"$signal" "$VEXLAR_PID"
  check "SIG$signal ends it" ends_within 3 "$VEXLAR_PID"
done
check "nothing was said on stderr" test ! -s "$E2E_TMP/out.txt"

XSCREENSAVER_WINDOW=0x400001 "$VEXLAR" -root >"$E2E_TMP/refused.txt" 2>&1
status=$?
check "-root for a framework's window (XSCREENSAVER_WINDOW) ends with status 1" test "$status" = 1
check "and says it needs an X11 window" grep -q "X11 window" "$E2E_TMP/refused.txt"
finish
