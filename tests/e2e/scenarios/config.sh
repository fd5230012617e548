# The options dialog, on Linux and on Windows alike: "/c" opens it at its
# designed client size in the middle of the screen, and Enter applies the
# first-run choices: the nine settings are written and the program ends.
# The settings folder need not exist beforehand. Sourced by each system's
# test_config.sh after its lib.sh and driver.sh; leaves its X server (800x600)
# running for the test's own part.

start_xvfb 800x600
rm -rf "$(dirname "$SETTINGS")"

start_vexlar /c
check "the options dialog opens" wait_for "$(start_time 10)" dialog_shown
check "one dialog of that title" test "$(dialogs_shown)" = 1
read -r client w h x y < <(dialog_geometry)
check "its client area is 417x397" test "$client" = 417x397
check "the window is centred on the screen" \
  test $(((2 * x + w - 800) ** 2 <= 1 && (2 * y + h - 600) ** 2 <= 1)) -eq 1

dialog_key Return
check "Enter writes the settings file" wait_for "$(reply_time 5)" test -s "$SETTINGS"
check "and ends the program" wait_for "$(reply_time 5)" gone "$VEXLAR_PID"
check "the first-run choices are written" diff <(tr -d '\r' <"$SETTINGS") - <<'INI'
[Vexlar]
picchoice= 1
quantity=5
synchronize=0
trailing=0
background= 0
speed=70
centered=0
musicchoice= 0
message=0
INI
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
