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
# HOST_IN (a descriptor that writes commands to it: "close", "resize WxH").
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

# window_texts: every visible top-level window of the session, one line
# each: "<title>" <client WxH> <whole window WxH+X+Y>: "<text>" ... (the
# texts of its controls).
window_texts() { wine "$HOST_WINDOW" --texts 2>/dev/null | tr -d '\r'; }

# x_window NAME: the X window of the Windows window titled NAME (exactly).
x_window() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }
