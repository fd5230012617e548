# Shared by the Windows end-to-end tests: each test sources this with the
# path of vexlar.scr as $1. On top of the Linux tests' helpers (a private X
# server, waiting with deadlines, checks, the expected pictures built from the
# data's bitmaps) each test gets a Wine prefix of its own, copied from the
# run's template prefix, so that its settings folder is its own and ending
# its Wine server ends nobody else's test.
#
# VEXLAR_WINEPREFIX names the template (made once per test run); without it
# the template is made once in the build folder, <build>/wine-template.
#
# A test starts its X server (start_xvfb) before its first Wine command: the
# first Wine process of a prefix starts the prefix's desktop on the display
# it finds, and the windows of every later one go there.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$1"
export WINEDEBUG=-all
# No .NET or HTML engine installers on a fresh prefix, and no menu entries
# written into the desktop of whoever runs the tests.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINEARCH
BUILD=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}
DATA=$(dirname "$VEXLAR")/data
HOST_WINDOW=$BUILD/tests/host_window.exe
command -v wine >/dev/null || { echo "wine is not installed"; exit 1; }
[ -f "$VEXLAR" ] || { echo "no program at $VEXLAR: build the vexlar target"; exit 1; }

# make_template DIR: a fresh prefix in DIR, its Wine server ended so that its
# registry is on disk. Made once: tests running side by side wait for the
# first one, and a half-made template (a test killed meanwhile) is made anew.
make_template() {
  local dir=$1
  mkdir -p "$(dirname "$dir")"
  (
    flock 9
    [ -f "$dir/.complete" ] && exit 0
    rm -rf "$dir"
    WINEPREFIX=$dir DISPLAY= wineboot -i >/dev/null 2>&1
    # As ./test makes the run's prefix: windows unmanaged, since no window
    # manager runs on the tests' X servers to let go of them.
    WINEPREFIX=$dir wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    WINEPREFIX=$dir wineserver -w
    [ -f "$dir/system.reg" ] && touch "$dir/.complete"
  ) 9>"$dir.lock"
  [ -f "$dir/.complete" ]
}

TEMPLATE=${VEXLAR_WINEPREFIX:-$BUILD/wine-template}
if [ -z "${VEXLAR_WINEPREFIX:-}" ] || [ ! -f "$TEMPLATE/system.reg" ]; then
  make_template "$TEMPLATE" || { echo "cannot make the Wine prefix $TEMPLATE"; exit 1; }
fi
export WINEPREFIX=$E2E_TMP/wineprefix
cp -a "$TEMPLATE" "$WINEPREFIX" || { echo "cannot copy the Wine prefix $TEMPLATE"; exit 1; }
rm -f "$WINEPREFIX/.complete"
# No sound driver: there is no sound card here, and Wine's ALSA driver
# would print its failure to find one on the program's stderr, where the
# tests look for the program's own messages. Without a driver there is no
# MIDI device either, as on any headless Wine. (The registry is read when
# the prefix's Wine server starts, after this.)
printf '\n[Software\\\\Wine\\\\Drivers] %s\n"Audio"=""\n' "$(date +%s)" >>"$WINEPREFIX/user.reg"

# The settings folder, %APPDATA%\Vexlar (Wine sets APPDATA from the
# prefix's user profile, whatever the environment says).
APPDATA_DIR=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -1)
[ -n "$APPDATA_DIR" ] || { echo "the Wine prefix has no user profile"; exit 1; }
SETTINGS=$APPDATA_DIR/Vexlar/Orvane.ini
mkdir -p "$APPDATA_DIR/Vexlar"

# The Wine server goes first, with every Windows process of this prefix;
# then the Linux helpers end the rest and remove the test's folder.
wine_cleanup() {
  in_test_shell || return 0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  e2e_cleanup
}
trap wine_cleanup EXIT

# start_vexlar ARGS...: starts vexlar.scr under Wine in the background; sets
# VEXLAR_PID, which is the Windows process itself (the wine command becomes
# it), so it is gone when the program ends.
start_vexlar() {
  wine "$VEXLAR" "$@" >"$E2E_TMP/out.txt" 2>&1 &
  VEXLAR_PID=$!
  E2E_PIDS+=("$VEXLAR_PID")
}

# settings LINE...: the settings file holds section [Vexlar] and these lines.
settings() { printf '[Vexlar]\r\n' >"$SETTINGS"; printf '%s\r\n' "$@" >>"$SETTINGS"; }

# start_host_window OPTIONS...: a host window made by the Windows test
# program (options as host_window.exe takes them); sets HOST (its handle in
# decimal), HOST_X and HOST_Y (its client area on the screen), HOST_PID and
# HOST_IN (a descriptor that writes commands to it: "close", "resize WxH",
# "state").
HOSTS_STARTED=0
start_host_window() {
  [ -f "$HOST_WINDOW" ] || { echo "no $HOST_WINDOW: build the host_window target"; exit 1; }
  HOSTS_STARTED=$((HOSTS_STARTED + 1))
  local fifo=$E2E_TMP/host$HOSTS_STARTED
  mkfifo "$fifo"
  wine "$HOST_WINDOW" "$@" <"$fifo" >"$fifo.out" 2>&1 &
  HOST_PID=$!
  E2E_PIDS+=("$HOST_PID")
  exec {HOST_IN}>"$fifo"
  wait_for 20 grep -q '^at ' "$fifo.out" || { echo "the host window did not start"; exit 1; }
  # A Windows program ends its lines with CR LF.
  HOST=$(head -n 1 "$fifo.out" | tr -d '\r')
  read -r HOST_X HOST_Y < <(tr -d '\r' <"$fifo.out" | awk '$1 == "at" { print $2, $3 }')
  [[ "$HOST $HOST_X $HOST_Y" =~ ^[0-9]+\ -?[0-9]+\ -?[0-9]+$ ]] ||
    { echo "the host window printed no handle and position"; exit 1; }
}

# use_dpi DPI: the display at DPI dots an inch from now on, as the
# Display settings set it (the registry's LogPixels): 96 is 100 %, 120 is
# 125 %, 144 is 150 %.
use_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  # Read when Wine's processes start: none may outlive the change.
  wineserver -w
}

# host_said LINE: the last host window started has printed that line.
host_said() { tr -d '\r' <"$E2E_TMP/host$HOSTS_STARTED.out" | grep -qx "$1"; }

# window_texts: every visible top-level window of the session, one line
# each: "<title>" <client WxH> <whole window WxH+X+Y>: "<text>" ... (the
# texts of its controls).
window_texts() { wine "$HOST_WINDOW" --texts 2>/dev/null | tr -d '\r'; }

# prefix_state: the prefix's files under drive_c and its registry values,
# one line each, sorted, once its Wine server has written them out (so no
# Windows program of the test may be running). Left out: the user's Temp
# folder, which programs use while they run (an uninstaller runs from a copy
# of itself there), and Wine's records of the display devices it finds,
# which it writes anew whenever it starts on another X server.
prefix_state() {
  wineserver -w
  {
    (cd "$WINEPREFIX" && find drive_c -path 'drive_c/users/*/Temp' -prune -o -print)
    local file
    for file in system.reg user.reg; do
      awk -v file="$file" '
        /^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); print file " " key; next }
        /^#/ || /^$/ || /^WINE REGISTRY/ { next }
        { print file " " key " " $0 }' "$WINEPREFIX/$file"
    done
  } | grep -v '\[System\\\\CurrentControlSet\\\\\(Enum\|Control\\\\Class\)\\\\' | LC_ALL=C sort
}

# make_packages: the installer and the zip of this build, made by CPack in
# the test's folder; sets SETUP, ZIP and VERSION.
make_packages() {
  command -v makensis >/dev/null || { echo "makensis is not installed"; exit 1; }
  [ -f "$BUILD/CPackConfig.cmake" ] || { echo "no CPack configuration in $BUILD"; exit 1; }
  VERSION=$(sed -n 's/^version=//p' "$(dirname "${BASH_SOURCE[0]}")/../../../resources/version.txt")
  SETUP=$E2E_TMP/pkg/vexlar-$VERSION-setup.exe
  ZIP=$E2E_TMP/pkg/vexlar-$VERSION-win64.zip
  check "cpack makes the installer and the zip" bash -c \
    "cpack --config '$BUILD/CPackConfig.cmake' -G 'NSIS;ZIP' -B '$E2E_TMP/pkg' >'$E2E_TMP/cpack.txt' 2>&1 &&
     test -s '$SETUP' -a -s '$ZIP'"
}

# recorded_folder FOLDER: the installer's entry in the list of programs
# names FOLDER (as Windows writes it) as the place it installed to.
recorded_folder() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexlar' \
    /v InstallLocation 2>/dev/null | tr -d '\r' | grep -qi "InstallLocation.*REG_SZ *$1\$"
}

# uninstall UNINSTALLER: runs it silently and waits for its work (it copies
# itself away and runs from there), then starts the system anew, as its
# copy asks to be removed at the next start. A settings file of the user's
# is there before it runs.
uninstall() {
  settings "picchoice= 4"
  cp "$SETTINGS" "$E2E_TMP/settings.ini"
  wine "$1" /S >"$E2E_TMP/uninstall.txt" 2>&1
  wait_for 30 test ! -e "$1"
  wineserver -w
  wineboot -r >/dev/null 2>&1
}

# check_nothing_left: of what the installer wrote (the prefix's files and
# registry values new between before.txt and installed.txt), nothing is
# left after the uninstaller, nor anything else that was not there before
# (a key the installer made above its own shows only once emptied); the
# user's settings file stays as it was.
check_nothing_left() {
  prefix_state >"$E2E_TMP/after.txt"
  LC_ALL=C comm -13 "$E2E_TMP/before.txt" "$E2E_TMP/installed.txt" >"$E2E_TMP/written.txt"
  check "the installer wrote files and registry values" grep -q 'Uninstall\\\\Vexlar' "$E2E_TMP/written.txt"
  {
    LC_ALL=C comm -12 "$E2E_TMP/written.txt" "$E2E_TMP/after.txt"
    LC_ALL=C comm -13 "$E2E_TMP/before.txt" "$E2E_TMP/after.txt" | grep -vxF "${SETTINGS#"$WINEPREFIX"/}"
  } | LC_ALL=C sort -u >"$E2E_TMP/left.txt"
  check "after uninstalling nothing the installer wrote remains" test ! -s "$E2E_TMP/left.txt"
  [ -s "$E2E_TMP/left.txt" ] && { echo "--- left behind"; cat "$E2E_TMP/left.txt"; }
  check "the vendor's key is gone with it" bash -c "! grep -q 'Vexlar developers' '$E2E_TMP/after.txt'"
  check "the user's settings file stays" cmp "$SETTINGS" "$E2E_TMP/settings.ini"
}
