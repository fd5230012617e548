#!/usr/bin/env bash
# Pictures that cannot be had, told on stderr the way a framework's log or a
# terminal shows them (hack mode, where boxes go to stderr): with no data
# folder at all, one line names every folder searched and why each was
# passed over, and each line names the program once; with a data folder the
# user may not read, the system's reason is given, not "no such file".
source "$(dirname "$0")/lib.sh" "$1"
unset XSCREENSAVER_WINDOW
start_xvfb 320x240

# hack_run BINARY [RUNNER...]: a hack-mode run on the root window until it
# has drawn, then ended; its stderr lines of its own in $E2E_TMP/said.txt.
# LAST_LINE: the line on stderr that tells it has drawn (its mask's box
# unless set).
hack_run() {
  local binary=$1
  shift
  # Emptied here, not by the run's own redirection, which happens only once
  # it is forked: until then the last run's lines would seem to be this one's.
  : >"$E2E_TMP/err.txt"
  "$@" "$binary" -root >"$E2E_TMP/out.txt" 2>"$E2E_TMP/err.txt" &
  VEXLAR_PID=$!
  E2E_PIDS+=("$VEXLAR_PID")
  check "$binary: runs without its pictures" wait_for 10 grep -q "${LAST_LINE:-Mask DC}" \
    "$E2E_TMP/err.txt"
  kill -TERM "$VEXLAR_PID"
  check "$binary: SIGTERM ends it" ends_within 5 "$VEXLAR_PID"
  grep '^vexlar:' "$E2E_TMP/err.txt" >"$E2E_TMP/said.txt"
}

printf '[Vexlar]\nmusicchoice= 3\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"

# The program alone, with neither an installed nor a build tree's data folder.
BARE=$E2E_TMP/bare
mkdir -p "$BARE/bin"
cp "$VEXLAR" "$BARE/bin/vexlar"
hack_run "$BARE/bin/vexlar"
check "no data folder: every folder searched is named once, with the reason" diff - "$E2E_TMP/said.txt" <<SAID
vexlar: found no data folder; looked in $BARE/share/vexlar (No such file or directory), $BARE/bin/data (No such file or directory)
vexlar: cannot load $BARE/bin/data/potmask.bmp: no such file
vexlar: Failure In Creating Mask DC
SAID

# A data folder the user may not read. Root reads anything: as root the
# program runs as nobody.
LOCKED=$E2E_TMP/locked
mkdir -p "$LOCKED/bin/data"
cp "$VEXLAR" "$LOCKED/bin/vexlar"
cp "$(dirname "$VEXLAR")"/data/*.bmp "$LOCKED/bin/data/"
chmod 000 "$LOCKED/bin/data"
runner=()
if [ "$(id -u)" = 0 ]; then
  if ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
    echo "skipped: a folder root cannot read needs another user, and there is no nobody"
    finish
  fi
  chmod -R go+rX "$E2E_TMP"
  chmod 000 "$LOCKED/bin/data"
  mkdir -m 700 "$E2E_TMP/nobody-run"
  chown nobody "$E2E_TMP/nobody-run"
  runner=(env XDG_RUNTIME_DIR="$E2E_TMP/nobody-run"
    setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups)
fi
hack_run "$LOCKED/bin/vexlar" "${runner[@]}"
check "an unreadable data folder: the system's reason" diff - "$E2E_TMP/said.txt" <<SAID
vexlar: cannot load $LOCKED/bin/data/potmask.bmp: Permission denied
vexlar: Failure In Creating Mask DC
SAID
chmod 755 "$LOCKED/bin/data"

# Something else in the pictures' places: a folder, a named pipe nobody
# writes to, a device. Each is named as what it is, nothing waits on the
# pipe or reads the device, and the run goes on to draw.
ODD=$E2E_TMP/odd
mkdir -p "$ODD/bin/data"
cp "$VEXLAR" "$ODD/bin/vexlar"
cp "$(dirname "$VEXLAR")"/data/*.bmp "$ODD/bin/data/"
rm "$ODD/bin/data/potsprite.bmp" "$ODD/bin/data/buffer.bmp" "$ODD/bin/data/potback0.bmp"
mkfifo "$ODD/bin/data/potsprite.bmp"
mkdir "$ODD/bin/data/buffer.bmp"
ln -s /dev/zero "$ODD/bin/data/potback0.bmp"
LAST_LINE='Tiled Background DC' hack_run "$ODD/bin/vexlar"
check "a folder, a pipe and a device in the pictures' places: each named" diff - "$E2E_TMP/said.txt" <<SAID
vexlar: cannot load $ODD/bin/data/potsprite.bmp: a named pipe, not a file
vexlar: Failure in creating sprite dc
vexlar: cannot load $ODD/bin/data/buffer.bmp: a folder, not a file
vexlar: Failure In Creating Buffer DC
vexlar: cannot load $ODD/bin/data/buffer.bmp: a folder, not a file
vexlar: Failure In Creating Background DC
vexlar: cannot load $ODD/bin/data/potback0.bmp: a device, not a file
vexlar: Failure In Creating Tiled Background DC
SAID
finish
