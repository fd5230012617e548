#!/usr/bin/env bash
# The full-screen saver, hack mode and the preview run without the dialogs'
# toolkit: no Qt library is mapped while they draw. The toolkit comes in
# with the first box of a run, and with the options dialog.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
SETTINGS=$XDG_CONFIG_HOME/vexlar/Orvane.ini
printf '[Vexlar]\nmusicchoice= 3\n' >"$SETTINGS"
start_xvfb 640x480
xsetroot -solid grey50

qt_mapped() { grep -q 'libQt6' "/proc/$1/maps"; }
no_qt() { running "$1" && ! qt_mapped "$1"; }
GREY=$(pixel 320 240)
middle_changed() { [ "$(pixel 320 240)" != "$GREY" ]; }

for mode in "/s" "-root"; do
  start_vexlar $mode
  check "'$mode' draws" wait_for 10 middle_changed
  check "'$mode' runs with no Qt library mapped" no_qt "$VEXLAR_PID"
  kill -TERM "$VEXLAR_PID"
  check "'$mode' ends on SIGTERM" ends_within 2 "$VEXLAR_PID"
  xsetroot -solid grey50
done

start_host --at 100,80
start_vexlar /p "$HOST"
check "'/p' draws in its host" wait_for 5 bash -c "xwininfo -id $HOST -tree | grep -q Preview"
check "'/p' runs with no Qt library mapped" no_qt "$VEXLAR_PID"
echo destroy >&"$HOST_IN"
check "'/p' ends with its host" ends_within 2 "$VEXLAR_PID"

# A run whose background cannot be made shows its box, through the toolkit
# loaded then.
INST=$E2E_TMP/inst
mkdir -p "$INST/data"
cp "$VEXLAR" "$(dirname "$VEXLAR")"/vexlar-*.so "$INST/"
cp "$DATA"/* "$INST/data/"
rm "$INST/data/potback0.bmp"
VEXLAR=$INST/vexlar start_vexlar /s
check "a box during a run is shown" \
  wait_for 10 xdotool search --onlyvisible --name '^Vexlar$'
check "through the toolkit, loaded for it" qt_mapped "$VEXLAR_PID"
kill -TERM "$VEXLAR_PID"
check "that run ends on SIGTERM too" ends_within 2 "$VEXLAR_PID"
finish
