#!/usr/bin/env bash
# What a new user meets first: the usage and the version on the terminal, and
# a clear word instead of a crash when there is no display to show anything.
source "$(dirname "$0")/lib.sh" "$1"

out=$("$VEXLAR" --help 2>&1); rc=$?
check "--help ends at once with status 0" test "$rc" -eq 0
check "--help names the switches" grep -q '/p ID' <<<"$out"
check "--help names hack mode" grep -q -- '-window-id' <<<"$out"
check "--help says where the settings live" grep -q 'Orvane.ini' <<<"$out"
out=$("$VEXLAR" -h 2>&1); rc=$?
check "-h ends with status 0" test "$rc" -eq 0
check "-h is --help" grep -q 'Usage: vexlar' <<<"$out"
out=$("$VEXLAR" --version 2>&1); rc=$?
check "--version ends with status 0" test "$rc" -eq 0
check "--version names the program and its version" grep -qx 'Vexlar 1.00' <<<"$out"
out=$("$VEXLAR" -help 2>/dev/null); rc=$?
check "-help, the frameworks' habit, is --help" test "$rc" -eq 0 -a "$out" = "$("$VEXLAR" --help)"
check "--help names the setting options" grep -q -- '--background NAME' <<<"$out"

# Refused before any display is opened, even where there is none: an
# unknown option with the usage, a setting option's bad value in one line,
# a setting option outside hack mode; status 2, nothing on standard output.
names_and_gives_usage() {
  grep -q "^vexlar: unknown option '$1'\$" "$E2E_TMP/stderr.txt" &&
    [ "$(grep -c '^Usage: vexlar' "$E2E_TMP/stderr.txt")" = 1 ]
}
while read -r usage args; do
  env -u DISPLAY "$VEXLAR" $args >"$E2E_TMP/stdout.txt" 2>"$E2E_TMP/stderr.txt"; rc=$?
  check "'$args': status 2" test "$rc" -eq 2
  check "'$args': nothing on standard output" test ! -s "$E2E_TMP/stdout.txt"
  check "'$args': says why first" grep -q "^vexlar: " <(head -1 "$E2E_TMP/stderr.txt")
  if [ "$usage" = usage ]; then
    check "'$args': names the option and gives the usage" names_and_gives_usage "${args##* }"
  else
    check "'$args': one line" test "$(wc -l <"$E2E_TMP/stderr.txt")" -eq 1
  fi
done <<'REFUSED'
usage -fps
usage --window
usage --helpme
usage -root -fps
one --count 9 -root
one --window-id 0x50d --background purple
one --speed 0 -root
one /s --trails
REFUSED

# No display, or one that cannot be opened, in every mode: one line and
# status 1, never the toolkit's abort.
for args in "/s" "/c" "/p 5" "/a" ""; do
  out=$(env -u DISPLAY "$VEXLAR" $args 2>&1); rc=$?
  check "no display ('$args'): status 1" test "$rc" -eq 1
  check "no display ('$args'): one line" test "$(wc -l <<<"$out")" -eq 1
  check "no display ('$args'): it says so" grep -q '^vexlar: cannot open display' <<<"$out"
done
out=$(DISPLAY=:987 "$VEXLAR" /s 2>&1); rc=$?
check "a display that cannot be opened: status 1" test "$rc" -eq 1
check "a display that cannot be opened is named" grep -q 'cannot open display :987' <<<"$out"

# An 8-bit display shows none of the pictures: say so and end.
Xvfb -displayfd 3 -screen 0 640x480x8 -nolisten tcp 3>"$E2E_TMP/display8" >/dev/null 2>&1 &
E2E_PIDS+=($!)
wait_for 10 grep -q '[0-9]' "$E2E_TMP/display8"
out=$(DISPLAY=:$(tr -dc 0-9 <"$E2E_TMP/display8") timeout $((10 * E2E_STRETCH)) "$VEXLAR" /s 2>&1); rc=$?
check "an 8-bit display: status 1" test "$rc" -eq 1
check "an 8-bit display: one line that says why" grep -q '24-bit colour is needed' <<<"$out"
finish
