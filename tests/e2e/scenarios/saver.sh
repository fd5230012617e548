# The full-screen saver with the default settings (no settings file), on
# Linux and on Windows alike: the tiled leaves show at once and images move
# over them; a second start ends at once and leaves the first running; mouse
# motion does not end the run, a key does, and no window of the run is left.
# Nothing is written and nothing printed. Sourced by each system's
# test_saver.sh after its lib.sh, driver.sh and an 800x600 X server.

# What the screen would show with no image on it: the leaf tile repeated.
convert -size 800x600 "tile:$DATA/potback0.bmp" "$E2E_TMP/background.png"
# drawn_over: images cover part of the leaves, not all of the screen.
drawn_over() {
  local n
  n=$(import -window root png:- | compare -metric AE - "$E2E_TMP/background.png" null: 2>&1 |
    cut -d' ' -f1)
  [ "${n%.*}" -gt 2000 ] && [ "${n%.*}" -lt 200000 ]
}

rm -f "$SETTINGS"
note_windows
start_vexlar /s
check "the background shows at once" wait_for "$(start_time 5)" leaves_shown
check "images are drawn over it" wait_for "$(start_time 5)" drawn_over
check "the images move" screen_moves

exec_program /S >"$E2E_TMP/another.txt" 2>&1 &
ANOTHER_PID=$!
E2E_PIDS+=("$ANOTHER_PID")
check "a second one (/S: switches are case-blind) ends at once" \
  wait_for "$(reply_time 2)" gone "$ANOTHER_PID"
check "and prints nothing" test ! -s "$E2E_TMP/another.txt"
check "the first one goes on" running "$VEXLAR_PID"
check "and still shows images over the leaves" wait_for 3 drawn_over

xdotool mousemove 400 300 mousemove 410 320 mousemove 100 100
check "mouse motion does not end the run" stays_running 1 "$VEXLAR_PID"
xdotool key space
check "a key ends the run" wait_for "$(reply_time 1)" gone "$VEXLAR_PID"
check "no window of the run is left" wait_for "$(reply_time 2)" no_window_left
check "no settings file was written" test ! -e "$SETTINGS"
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
