#!/usr/bin/env bash
# The full-screen run covers every monitor black before anything of it can
# show a box: a picture that cannot be loaded is told in a box standing
# above a black screen, with nothing of the desktop beside it. Once the box
# is answered, the run's own window takes the cover's place (the scene is
# black, having no pictures) and a click ends the run. The program runs
# from a folder of the test's own, whose data lacks the sprites' mask.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
start_xvfb 800x600
settings "musicchoice= 3" "background= 0"
pictures_copy potmask.bmp

# The box's place on the screen, "X Y W H" of the whole window, from its
# line of window_texts; nothing while no box shows.
box_place() {
  window_texts | awk '/^"Vexlar" .*"Failure In Creating Mask DC"/ {
    split($3, g, /[x+:]/); print g[3], g[4], g[1], g[2]; exit }'
}
box_shown() { [ -n "$(box_place)" ]; }
box_gone() { ! box_shown; }
desktop_grey() { [ "$(pixel $((HOST_X + 5)) $((HOST_Y + 5)))" = 808080 ]; }
# The windows of the screen's size: the cover, or the run's window.
screen_windows() { window_texts | grep -c '^"" 800x600 '; }

# A desktop window that never takes the activation: without a window
# manager, Wine raises a window it activates above every other, topmost
# ones too, and the box's going could hand it the activation.
start_host_window --size 300x200 --at 20,20 --no-activate
check "a window of the desktop shows grey" desktop_grey
start_vexlar /s
check "a picture that cannot be loaded is told in a box" wait_for 20 box_shown
read -r BOX_X BOX_Y BOX_W BOX_H < <(box_place)
check "the desktop's window is covered black" \
  test "$(pixel $((HOST_X + 5)) $((HOST_Y + 5)))" = 000000
check "so is the rest of the screen" test "$(pixel 795 595)" = 000000
check "the box stands above the cover" \
  test "$(pixel $((BOX_X + BOX_W / 2)) $((BOX_Y + BOX_H - 10)))" != 000000
check "one black window covers the screen" test "$(screen_windows)" = 1
xdotool key Return
check "Enter answers the box" wait_for 5 box_gone
# A click on the cover would do nothing: the run's window has it.
check "the run's window has taken the cover's place: still one" test "$(screen_windows)" = 1
check "and the screen stays black" test "$(pixel $((HOST_X + 5)) $((HOST_Y + 5)))" = 000000
xdotool mousemove 400 300 click 1
check "a click ends the run" wait_for 5 gone "$VEXLAR_PID"
check "and the desktop shows again" wait_for 5 desktop_grey
finish
