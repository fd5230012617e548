#!/usr/bin/env bash
# Bad input, end to end: a copy of the program with its own data folder whose
# pictures are damaged one at a time, hostile settings files, and odd
# command lines. Whatever it meets, the program shows its plain boxes, goes
# on with the run, ends on a key (or ends at once where nothing can be shown)
# with status 0, and leaves no process behind. The options dialog still opens
# on every settings file, and "Apply Changes" leaves a file that reads well.
source "$(dirname "$0")/lib.sh" "$1"
BUILD=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}
[ -x "$HOST_TOOL" ] || { echo "the host tool is missing: build the preview_host target"; exit 1; }
INI=$XDG_CONFIG_HOME/vexlar/Orvane.ini

# The program finds its data beside itself, so a copy of both can be damaged
# without touching the build.
INST=$E2E_TMP/inst
mkdir -p "$INST/data" "$E2E_TMP/pristine"
cp "$VEXLAR" "$INST/vexlar"
# The modules go with it: the boxes and the dialog are in one of them.
cp "$BUILD"/vexlar-*.so "$INST/"
cp "$BUILD"/data/* "$E2E_TMP/pristine/"
cp "$E2E_TMP"/pristine/* "$INST/data/"
VEXLAR=$INST/vexlar
start_xvfb 800x600
ROOT=$(($(xwininfo -root | awk '/Window id:/ {print $4}')))

# --- helpers ---------------------------------------------------------------

# Our boxes and our full-screen window, found by title and size.
box_of() {
  xdotool search --all --onlyvisible --pid "$1" --name '^(Vexlar|ScreenSaver Error)$' 2>/dev/null |
    grep -vx "$ROOT" | head -1
}
full_screen() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$1" --name '' 2>/dev/null); do
    [ "$w" = "$ROOT" ] && continue  # the search may name the root window too
    xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 800' &&
      xwininfo -id "$w" | grep -q 'Height: 600' && return 0
  done
  return 1
}
dialog_of() {
  local id
  id=$(xdotool search --all --onlyvisible --pid "$1" --name '^Vexlar ScreenSaver Options$' \
    2>/dev/null | grep -vx "$ROOT" | head -1)
  [ -n "$id" ] && echo "$id"
}

# press WINDOW KEY: gives the window the keyboard focus, then types the key.
press() {
  xdotool windowfocus "$1" 2>/dev/null
  xdotool key "$2"
}

# answer_boxes PID SECONDS COMMAND...: answers every box the process shows
# with Return, collecting the titles in BOXES, until the command succeeds
# (true), the process ends or the time (stretched as wait_for's) is up
# (false).
answer_boxes() {
  local pid=$1 deadline=$(( $(date +%s%N) + $2 * E2E_STRETCH * 1000000000 )) box
  shift 2
  BOXES=()
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    box=$(box_of "$pid")
    if [ -n "$box" ]; then
      BOXES+=("$(xdotool getwindowname "$box")")
      press "$box" Return
      wait_for 3 bash -c "! xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx $box"
      continue
    fi
    "$@" >/dev/null 2>&1 && return 0
    running "$pid" || return 1
    sleep 0.05
  done
  return 1
}
titles() { local IFS=,; echo "${BOXES[*]}"; }
repeat() { local out=() i; for ((i = 0; i < $2; i++)); do out+=("$1"); done; local IFS=,; echo "${out[*]}"; }

# ended_cleanly PID: gone, with status 0.
ended_cleanly() { ends_within 2 "$1"; }
no_stray() { ! pgrep -f "^$INST/vexlar" >/dev/null; }

# end_with_key PID: the saver ends on a key; the first one may arrive before
# the window holds the keyboard, so one is pressed each second for a while.
end_with_key() {
  wait_for 3 key_ends "$1"
  ended_cleanly "$1"
}
key_ends() {
  xdotool key space
  try_for 1 gone "$1"
}

# shown_after PID COUNT: the full-screen window shows, and COUNT boxes have
# been answered. The monitors are covered before any box can show, so the
# window is there from the start and the boxes stand above it.
shown_after() { full_screen "$1" && [ "${#BOXES[@]}" -ge "$2" ]; }

# saver_case WHAT EXPECTED-TITLES ARGS...: a full-screen run that shows the
# expected boxes (titles joined by commas) over its window, and ends on a key.
saver_case() {
  local what=$1 expected=$2 shown=0 count
  shift 2
  count=$(tr ',' '\n' <<<"$expected" | grep -c .)
  start_vexlar "$@"
  answer_boxes "$VEXLAR_PID" 15 shown_after "$VEXLAR_PID" "$count" || shown=1
  check "$what: boxes [$expected]" test "$(titles)" = "$expected"
  check "$what: the saver window shows" test "$shown" = 0
  check "$what: a key ends the run cleanly" end_with_key "$VEXLAR_PID"
  check "$what: no process is left" no_stray
}

# quick_case WHAT EXPECTED-TITLES ARGS...: a start that has nothing to show
# and ends by itself once its boxes are answered.
quick_case() {
  local what=$1 expected=$2
  shift 2
  start_vexlar "$@"
  answer_boxes "$VEXLAR_PID" 5 false
  check "$what: boxes [$expected]" test "$(titles)" = "$expected"
  check "$what: ends at once with status 0" ended_cleanly "$VEXLAR_PID"
  check "$what: no process is left" no_stray
}

# ini_value KEY: the key's value the way the program reads it: the first
# match in a section named Vexlar, names compared without regard to case.
ini_value() {
  tr '\0\r' '\n\n' <"$INI" | awk -v key="$1" '
    /^[ \t]*\[/ { s = $0; sub(/^[ \t]*\[[ \t]*/, "", s); sub(/[ \t]*\].*/, "", s)
                  inside = tolower(s) == "vexlar"; next }
    inside && index($0, "=") {
      k = substr($0, 1, index($0, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (tolower(k) == key) { v = substr($0, index($0, "=") + 1)
                               gsub(/^[ \t]+|[ \t]+$/, "", v); print v; exit } }'
}
# Every choice the dialog writes reads back as a whole number (or empty,
# which reads as the default).
good_settings() {
  local key
  [ -f "$INI" ] || return 1
  for key in picchoice quantity synchronize trailing background speed centered musicchoice \
    message; do
    [[ "$(ini_value "$key")" =~ ^-?[0-9]*$ ]] || { echo "bad $key: $(ini_value "$key")"; return 1; }
  done
}

# dialog_case WHAT: the options dialog opens on the current settings, Enter
# applies them and ends the program, and the file then reads well.
dialog_case() {
  local what=$1 dialog
  start_vexlar /c
  answer_boxes "$VEXLAR_PID" 15 dialog_of "$VEXLAR_PID"
  dialog=$(dialog_of "$VEXLAR_PID")
  check "$what: the options dialog opens" test -n "$dialog"
  [ -n "$dialog" ] && press "$dialog" Return
  answer_boxes "$VEXLAR_PID" 10 false
  SAVE_BOXES=$(titles)
  check "$what: Apply Changes ends the program cleanly" ended_cleanly "$VEXLAR_PID"
  running "$VEXLAR_PID" && kill -9 "$VEXLAR_PID"
  check "$what: no process is left" no_stray
}

# --- damaged pictures --------------------------------------------------------

# A BMP header that claims 100000 x 100000 pixels, followed by a few bytes.
huge_bmp() {
  printf 'BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00'
  printf '\xa0\x86\x01\x00\xa0\x86\x01\x00\x01\x00\x18\x00\x00\x00\x00\x00'
  printf '\x00\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x00\xff\x00\xff\x00\xff'
}
# damage FILE HOW: spoils one picture of the copy.
damage() {
  local file=$INST/data/$1
  case $2 in
    missing) rm -f "$file" ;;
    empty) : >"$file" ;;
    truncated) head -c "$(($(stat -c %s "$E2E_TMP/pristine/$1") / 2))" \
      "$E2E_TMP/pristine/$1" >"$file" ;;
    not-a-bitmap) echo "[Vexlar] this is no picture" >"$file" ;;
    huge) huge_bmp >"$file" ;;
    # A few bytes claiming more pixels than any scene can use.
    claiming) rle_bmp 8000 8000 >"$file" ;;
  esac
}
repair() { cp "$E2E_TMP/pristine/$1" "$INST/data/$1"; }

# A saver starts while its user is away: while its first box waits for an
# answer, the screen is already covered in black (the desktop is grey), and
# the box stands above the cover and takes the key.
xsetroot -solid grey50
corners_black() {
  screen_black 60x60+0+0 && screen_black 60x60+740+0 && screen_black 60x60+0+540 &&
    screen_black 60x60+740+540
}
damage potmask.bmp missing
start_vexlar /s
check "a box at the start stands over a covered screen" wait_for 10 bash -c \
  "[ -n \"\$(xdotool search --all --onlyvisible --pid $VEXLAR_PID --name '^Vexlar\$')\" ]"
check "everything but the box is black" corners_black
box=$(box_of "$VEXLAR_PID")
[ -n "$box" ] && press "$box" Return
check "after OK the run goes on and ends on a key" end_with_key "$VEXLAR_PID"
repair potmask.bmp
xsetroot -solid black

# A full-screen run on each picture: one plain box for each surface it
# fails to make (the buffer picture makes two), and the run goes on.
for how in missing empty truncated not-a-bitmap huge; do
  for case in potmask.bmp:0:1 potsprite.bmp:0:1 buffer.bmp:0:2 potback0.bmp:0:1 \
    potback1.bmp:1:1 potback2.bmp:2:1; do
    IFS=: read -r file background boxes <<<"$case"
    printf '[Vexlar]\nmusicchoice= 3\nbackground= %s\n' "$background" >"$INI"
    damage "$file" "$how"
    saver_case "$file $how" "$(repeat Vexlar "$boxes")" /s
    repair "$file"
  done
done

# A few bytes claiming 8000 x 8000 pixels get the box of any picture that
# cannot be read, and the run goes on at once.
printf '[Vexlar]\nmusicchoice= 3\nbackground= 1\n' >"$INI"
damage potback1.bmp claiming
saver_case "potback1.bmp claiming 8000 x 8000" Vexlar /s
repair potback1.bmp

# The preview's own strip: one box, then the preview stands in its host and
# ends with it.
embedded() { xwininfo -id "$HOST" -tree | grep -q '^ *1 child:'; }
for how in missing empty truncated not-a-bitmap huge; do
  damage potpreview.bmp "$how"
  start_host
  start_vexlar /p "$HOST"
  answer_boxes "$VEXLAR_PID" 15 embedded
  check "potpreview.bmp $how: boxes [Vexlar]" test "$(titles)" = Vexlar
  check "potpreview.bmp $how: the preview stands in its host" embedded
  echo destroy >&"$HOST_IN"
  check "potpreview.bmp $how: it ends with its host" ended_cleanly "$VEXLAR_PID"
  check "potpreview.bmp $how: no process is left" no_stray
  repair potpreview.bmp
done

# --- hostile settings ----------------------------------------------------------

long=$(head -c 10000 /dev/zero | tr '\0' m)
digits=$(head -c 10000 /dev/zero | tr '\0' 0)
# write_settings CASE: puts one hostile settings file (or something else) in
# place of the settings file.
write_settings() {
  rm -rf "$INI"
  case $1 in
    empty-values)
      printf '[Vexlar]\npicchoice=\nquantity=\nsynchronize=\ntrailing=\nbackground=\nspeed=\n'
      printf 'centered=\nmusicchoice=\nmessage=\nmessagetext=\n' ;;
    junk)
      printf '[Vexlar]\npicchoice=abc\nquantity=many\nspeed=fast\nbackground=@@\n'
      printf 'musicchoice=%%%%\ncentered=yes\n=\n[\n]]]\nno equals sign here\n' ;;
    signs)
      printf '[Vexlar]\npicchoice=-3\nquantity=-8\nspeed=-70\nbackground=-1\nmusicchoice=-2\n'
      printf 'trailing=+1\nsynchronize=-1\nmessage=+0\n' ;;
    huge-numbers)
      printf '[Vexlar]\npicchoice=99999999999\nspeed=1e400\nquantity=40000\nmusicchoice= 3\n' ;;
    long-lines)
      printf '[Vexlar]\nmessage=1\nmessagetext=%s\n%s\nspeed=%s7\nmusicchoice= 3\n' \
        "$long" "$long" "$digits" ;;
    nul-bytes)
      printf '[Vexlar]\nspeed=5\0junk\nquan\0tity=3\nmessage=1\nmessagetext=ab\0cd\n\0\0\0\n' ;;
    crlf)
      printf '[Vexlar]\r\npicchoice=9\r\nquantity=8\r\ntrailing=1\r\nmusicchoice= 3\r\n' ;;
    byte-order-mark)
      printf '\xef\xbb\xbf[Vexlar]\npicchoice=2\nbackground=2\nmusicchoice= 3\n' ;;
    duplicates)
      printf '[Vexlar]\nspeed=10\nSPEED=99999\n[vexlar]\nspeed=1e999\npicchoice=3\n'
      printf '[Vexlar]\n[Vexlar]\nmusicchoice= 3\nmusicchoice=77777\n' ;;
    markup)
      printf '[Vexlar]\nmessage=1\nmessagetext=<b>x</b> & <i>y</i>\nmusicchoice= 3\n' ;;
    binary)
      head -c 3000 "$VEXLAR" ;;
    five-megabytes)
      printf '[Vexlar]\nspeed=3\n'
      head -c 5000000 /dev/zero | tr '\0' '#' ;;
  esac >"$INI"
  case $1 in
    directory) rm -f "$INI" && mkdir -p "$INI/inside" ;;
    fifo) rm -f "$INI" && mkfifo "$INI" ;;
  esac
}

# Huge numbers fail to convert: picchoice, speed (its test and its value)
# and quantity each show the error box.
declare -A settings_boxes=([huge-numbers]="$(repeat 'ScreenSaver Error' 4)")
for case in empty-values junk signs huge-numbers long-lines nul-bytes crlf byte-order-mark \
  duplicates markup binary five-megabytes directory fifo; do
  write_settings "$case"
  saver_case "settings $case" "${settings_boxes[$case]:-}" /s
  write_settings "$case"
  dialog_case "settings $case"
  case $case in
    directory | fifo | five-megabytes)
      # What cannot be read is not replaced: the save says so, once.
      check "settings $case: saving shows the 'Error Saving To INI File.' box once" \
        test "$SAVE_BOXES" = "ScreenSaver Error"
      check "settings $case: it stays in place" test -e "$INI" -a ! -f "$INI" -o -s "$INI" ;;
    *)
      check "settings $case: saving shows no box" test -z "$SAVE_BOXES"
      check "settings $case: the settings saved read well" good_settings ;;
  esac
done

# --- odd command lines ---------------------------------------------------------

# Nothing to show in: the preview without a usable host ends at once; an id
# beyond 32 bits is refused with the preview's error box first.
quick_case "'/p' alone" "" /p
quick_case "'/p abc'" "" /p abc
quick_case "'/p 0'" "" /p 0
quick_case "'/p 99999999999'" "ScreenSaver Error" /p 99999999999
# Far longer than any id: not searched at all, rather than for seconds.
quick_case "a 100,000-digit host id" "" /p "$(head -c 100000 /dev/zero | tr '\0' 9)"
quick_case "a line break before '/p 5'" "" $'/s\n/p 5'
rm -rf "$INI"
printf '[Vexlar]\nmusicchoice= 3\n' >"$INI"
# Anything that names no other mode starts the full-screen saver, except an
# unknown "-" option, which is refused before anything starts.
saver_case "'/x'" "" /x
saver_case "a 10,000-character argument" "" "$long"
saver_case "bytes that are not UTF-8" "" $'\xff\xfe\x80/s\xc3'
finish
