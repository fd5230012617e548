#!/usr/bin/env bash
# The installed hack under the saver frameworks themselves: XScreenSaver's
# daemon, told to blank, runs it in its own window and the scene fills the
# screen; told to stop, the hack ends with it. xsecurelock shows it behind
# the lock and ends it when the lock goes. Either part is skipped, saying
# why, where that framework is not installed.
source "$(dirname "$0")/lib.sh" "$1"
BUILD=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}
unset XSCREENSAVER_WINDOW

# The frameworks run their parts as other clients, possibly as another
# user: this X server lets every local client in.
start_open_xvfb() {
  XVFB_OPTIONS=(-ac)
  start_xvfb "$1"
  XVFB_OPTIONS=()
}

have() {
  local tool
  for tool; do command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; return 1; }; done
}

# The tree the package ships, with the hack wrapper, readable by any user.
chmod 711 "$E2E_TMP"
PREFIX=$E2E_TMP/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || { echo "cmake --install failed"; exit 1; }
HACK=$PREFIX/libexec/xscreensaver/vexlar
DATA=$PREFIX/share/vexlar
SETTINGS=$'[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 0\nspeed=70\nmusicchoice= 3\nmessage=0'
echo "$SETTINGS" >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"

start_open_xvfb 800x600
torch_scenes "$E2E_TMP/scene" 800x600 0
scene_shown() { screen_shows 0 0 "$E2E_TMP"/scene?.png; }
# hack_of PID: the vexlar run by one of that process's children.
hack_of() {
  local child
  for child in $(pgrep -P "$1"); do pgrep -P "$child" -f '/bin/vexlar '; done
}
runs_hack() { [ -n "$(hack_of "$1")" ]; }

xscreensaver_part() {
  have xscreensaver xscreensaver-command || return 0
  # The daemon launches no hacks as root: as root, run it as nobody.
  local as_user=()
  if [ "$(id -u)" = 0 ]; then
    id nobody >/dev/null 2>&1 && have setpriv ||
      { echo "skipped: XScreenSaver needs a user other than root, and there is no nobody"; return 0; }
    as_user=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups)
  fi
  local home=$E2E_TMP/home
  mkdir -p "$home/.config/vexlar"
  mkdir -m 700 "$home/run"
  echo "$SETTINGS" >"$home/.config/vexlar/Orvane.ini"
  # One hack, started at once when told, no fading, no lock.
  cat >"$home/.xscreensaver" <<EOF
mode: one
selected: 0
programs: $HACK -root \\n
timeout: 0:30:00
cycle: 0:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
EOF
  [ ${#as_user[@]} = 0 ] || chown -R nobody "$home"
  local session=(env -i "DISPLAY=$DISPLAY" "HOME=$home" "PATH=/usr/bin:/bin" "XDG_RUNTIME_DIR=$home/run")
  "${as_user[@]}" "${session[@]}" xscreensaver --no-splash --verbose >"$E2E_TMP/xscreensaver.txt" 2>&1 &
  local daemon=$!
  E2E_PIDS+=("$daemon")
  if ! wait_for 10 "${as_user[@]}" "${session[@]}" xscreensaver-command -version; then
    echo "skipped: the XScreenSaver daemon did not start here:"
    cat "$E2E_TMP/xscreensaver.txt"
    return 0
  fi
  "${as_user[@]}" "${session[@]}" xscreensaver-command -activate >/dev/null
  check "XScreenSaver runs the hack" wait_for 10 runs_hack "$daemon"
  local hack
  hack=$(hack_of "$daemon")
  check "the scene fills XScreenSaver's window" wait_for 10 scene_shown
  check "the hack stays running" stays_running 1 "$hack"
  "${as_user[@]}" "${session[@]}" xscreensaver-command -deactivate >/dev/null
  check "told to stop, XScreenSaver ends the hack" wait_for 5 gone "$hack"
  check "and uncovers the screen" wait_for 5 screen_black 800x600+0+0
  kill -TERM "$daemon"
  check "the daemon ends" wait_for 5 gone "$daemon"
  if [ "$E2E_FAILURES" != 0 ]; then
    echo "--- XScreenSaver's log"
    cat "$E2E_TMP/xscreensaver.txt"
  fi
}

xsecurelock_part() {
  have xsecurelock || return 0
  XSECURELOCK_SAVER=$HACK xsecurelock >"$E2E_TMP/xsecurelock.txt" 2>&1 &
  local lock=$!
  E2E_PIDS+=("$lock")
  check "xsecurelock runs the hack" wait_for 10 runs_hack "$lock"
  local hack
  hack=$(hack_of "$lock")
  check "the scene shows behind the lock" wait_for 10 scene_shown
  check "the hack stays running" stays_running 1 "$hack"
  kill -TERM "$lock"
  check "the lock ends" wait_for 5 gone "$lock"
  check "and the hack with it" wait_for 5 gone "$hack"
}

xscreensaver_part
xsecurelock_part
finish
