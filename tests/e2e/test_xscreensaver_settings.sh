#!/usr/bin/env bash
# Vexlar in XScreenSaver as its users meet it: the one line README.Debian
# gives, added to a ~/.xscreensaver that lists every display mode, puts
# Vexlar into xscreensaver-settings' list, which previews it; its Settings
# page offers the options dialog's controls, and what the page shows is what
# runs, whatever the options dialog's settings file says (here: one ember
# on black); a control changed there reaches the preview's command line
# and, once saved, the daemon's run, where the scene shows it. A new user's
# file of README.Debian's two lines shows the page's defaults, the images
# over the tiled leaves.
# XScreenSaver runs as a user other than root, as it insists. The pictures
# of the Settings page and of the daemon's run stay in the build folder:
# xscreensaver-settings.png and xscreensaver-daemon.png.
source "$(dirname "$0")/lib.sh" "$1"
BUILD=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}
DATA=$BUILD/data
unset XSCREENSAVER_WINDOW

for tool in xscreensaver xscreensaver-settings xscreensaver-command setpriv unshare; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; finish; }
done
APP_DEFAULTS=/etc/X11/app-defaults/XScreenSaver
CONFIG_DIR=/usr/share/xscreensaver/config
[ -r "$APP_DEFAULTS" ] || { echo "skipped: XScreenSaver's list $APP_DEFAULTS is missing"; finish; }
# xscreensaver-settings reads descriptions from its own folder only. As root
# the test lays the installed tree's description into a private view of that
# folder; otherwise only a description the package installed can be used.
as_user=()
if [ "$(id -u)" = 0 ]; then
  id nobody >/dev/null 2>&1 || { echo "skipped: there is no user nobody to run XScreenSaver"; finish; }
  unshare -m true 2>/dev/null ||
    { echo "skipped: no private mount namespace here for XScreenSaver's description folder"; finish; }
  as_user=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups)
elif [ ! -e "$CONFIG_DIR/vexlar.xml" ]; then
  echo "skipped: not root, and no vexlar.xml in $CONFIG_DIR to show"
  finish
fi

chmod 711 "$E2E_TMP"
PREFIX=$E2E_TMP/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || { echo "cmake --install failed"; exit 1; }
chmod -R a+rX "$PREFIX"
CONFIG_VIEW=$E2E_TMP/config-view
mkdir -p "$CONFIG_VIEW"
cp "$CONFIG_DIR"/*.xml "$CONFIG_VIEW"/ 2>/dev/null
cp "$PREFIX/share/xscreensaver/config/vexlar.xml" "$CONFIG_VIEW"/
chmod -R a+rX "$CONFIG_VIEW"

# The user's files: Vexlar's settings (the ember, centred, on black), which
# XScreenSaver's runs must leave aside, and a ~/.xscreensaver holding
# XScreenSaver's whole list of display modes, with README.Debian's line
# where it says: right after "programs:".
HOME_DIR=$E2E_TMP/home
mkdir -p "$HOME_DIR/.config/vexlar"
mkdir -m 700 "$HOME_DIR/run"
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 3\nspeed=70\nmusicchoice= 3\nmessage=0\n' \
  >"$HOME_DIR/.config/vexlar/Orvane.ini"
LINE=$(grep -E '^ *vexlar -root --no-settings-file +\\n\\$' "$PREFIX/share/doc/vexlar/README.Debian")
check "README.Debian gives the line to add" test -n "$LINE"
{
  printf 'mode: one\nselected: 0\ntimeout: 0:30:00\ncycle: 0:00:00\nlock: False\nfade: False\n'
  printf 'unfade: False\nsplash: False\ndpmsEnabled: False\n\n'
  LINE=$LINE awk '/^\*programs:/ { sub(/^\*/, ""); print; print ENVIRON["LINE"]; on = 1; next }
    on { print } on && !/\\$/ { exit }' "$APP_DEFAULTS"
} >"$HOME_DIR/.xscreensaver"
check "the line stands in a list of every display mode" \
  test "$(grep -c -- '--root' "$HOME_DIR/.xscreensaver")" -gt 100
[ ${#as_user[@]} = 0 ] || chown -R nobody "$HOME_DIR"

# Wide enough for the main window and, beside it, the Settings page.
XVFB_OPTIONS=(-ac)
start_xvfb 1940x900
XVFB_OPTIONS=()
session=(env -i "DISPLAY=$DISPLAY" "HOME=$HOME_DIR" "PATH=$PREFIX/bin:/usr/bin:/bin"
         "XDG_RUNTIME_DIR=$HOME_DIR/run")
"${as_user[@]}" "${session[@]}" xscreensaver --no-splash --verbose >"$E2E_TMP/daemon.txt" 2>&1 &
DAEMON=$!
E2E_PIDS+=("$DAEMON")
if ! wait_for 10 "${as_user[@]}" "${session[@]}" xscreensaver-command -version; then
  echo "skipped: the XScreenSaver daemon did not start here:"
  cat "$E2E_TMP/daemon.txt"
  finish
fi

if [ "$(id -u)" = 0 ]; then
  unshare -m bash -c 'mount --bind "$0" "$1" && shift && exec "$@"' "$CONFIG_VIEW" "$CONFIG_DIR" \
    "${as_user[@]}" "${session[@]}" xscreensaver-settings >"$E2E_TMP/settings.txt" 2>&1 &
else
  "${session[@]}" xscreensaver-settings >"$E2E_TMP/settings.txt" 2>&1 &
fi
SETTINGS=$!
E2E_PIDS+=("$SETTINGS")

# descendants PID: every process below that one.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}
# preview_running PATTERN: xscreensaver-settings previews Vexlar with a
# command line matching PATTERN; sets PREVIEW to its process and PREVIEW_ID
# to the window it draws in.
preview_running() {
  local pid args options id
  for pid in $(descendants "$SETTINGS"); do
    args=$(ps -o args= -p "$pid" 2>/dev/null)
    [[ $args =~ ^vexlar\ (.*)--window-id\ (0x[0-9A-Fa-f]+)$ ]] || continue
    options=${BASH_REMATCH[1]} id=${BASH_REMATCH[2]}
    if [[ $options =~ $1 ]]; then
      PREVIEW=$pid PREVIEW_ID=$id
      return 0
    fi
  done
  return 1
}
# images_over X Y WxH LAYOUT [SPAN]: the screen's rectangle at (X, Y) shows
# that background with images over it: most of it is the background, some
# of it is not, and what is not spans SPAN pixels across or more (several
# images spread out, not one in the middle).
images_over() {
  local bg=$E2E_TMP/bg$4-$3.png area=$((${3%x*} * ${3#*x})) differing span
  [ -e "$bg" ] || background_picture "$bg" "$3" "$4"
  import -window root -crop "$3+$1+$2" +repage "$E2E_TMP/shot.png" 2>/dev/null || return 1
  # A large count comes in the form 1.2e+06.
  differing=$(compare -metric AE "$E2E_TMP/shot.png" "$bg" null: 2>&1 | awk '{printf "%d", $1}')
  [[ $differing =~ ^[0-9]+$ ]] && [ "$differing" -gt 0 ] && [ "$differing" -lt $((area / 2)) ] ||
    return 1
  span=$(convert "$E2E_TMP/shot.png" "$bg" -alpha off -compose difference -composite -threshold 0 \
    -bordercolor black -border 1 -trim -format '%w' info:)
  [ "$span" -ge "${5:-0}" ]
}
# preview_over LAYOUT: the preview window shows images over that background,
# at the window's size and place.
preview_over() {
  local info x y w h
  info=$(xwininfo -id "$PREVIEW_ID" 2>/dev/null) || return 1
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  images_over "$x" "$y" "${w}x$h" "$1"
}

check "xscreensaver-settings lists Vexlar and previews it" \
  wait_for 20 preview_running '^-root --no-settings-file $'
check "the preview shows the page's defaults, not the settings file: images over the leaves" \
  wait_for 10 preview_over 0
# The main window's title names the display mode chosen in its list.
TITLE='^XScreenSaver: Vexlar Settings$'
check "the main window has Vexlar chosen" wait_for 5 xdotool search --onlyvisible --name "$TITLE"
MAIN=$(xdotool search --onlyvisible --name "$TITLE" | head -1)

# viewable_top_levels: how many top-level windows are shown.
viewable_top_levels() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xwininfo -id "$w" | grep -q IsViewable && echo "$w"
  done | wc -l
}
more_top_levels_than() { [ "$(viewable_top_levels)" -gt "$1" ]; }

# the_page: the window of that title besides the main window.
the_page() { xdotool search --onlyvisible --name "$TITLE" | grep -vx "$MAIN" | head -1; }
page_open() { [ -n "$(the_page)" ]; }

# The Settings page, opened with its button's key, placed at the screen's
# right edge (with no window manager to place it, it may open out of sight).
xdotool windowfocus "$MAIN" key alt+s
check "its Settings page opens" wait_for 10 page_open
PAGE=$(the_page)
PAGE_W=$(xwininfo -id "$PAGE" | awk '/Width:/ {print $2}')
PAGE_H=$(xwininfo -id "$PAGE" | awk '/Height:/ {print $2}')
PAGE_X=$((1940 - PAGE_W))
xdotool windowmove "$PAGE" "$PAGE_X" 0 windowraise "$PAGE"
wait_for 5 bash -c "xwininfo -id $PAGE | grep -q 'Absolute upper-left X:  $PAGE_X'"
import -window root "$BUILD/xscreensaver-settings.png"

# The background, the third control of the left column, set to "Solid
# Black" through its list; then Save, the last button of the bottom row.
shown=$(viewable_top_levels)
xdotool mousemove $((PAGE_X + 85)) 145 click 1
check "the background's list opens" wait_for 5 more_top_levels_than "$shown"
xdotool key Down Down Down Return
check "a changed control reaches the preview's command line" \
  wait_for 10 preview_running '^-root --no-settings-file --background black $'
xdotool mousemove $((PAGE_X + PAGE_W - 58)) $((PAGE_H - 20)) click 1
# XScreenSaver writes a long entry over several lines, each but the last
# ending in a backslash (as the line "programs:" itself does).
saved() {
  perl -0pe 's/(?<!\\n)\\\n/ /g; s/[ \t]+/ /g' "$HOME_DIR/.xscreensaver" |
    grep -qE -- '(^|[: ])vexlar -root --no-settings-file --background black *\\n\\$'
}
check "Save writes the command line into ~/.xscreensaver" wait_for 10 saved
page_closed() { ! page_open; }
check "and closes the page" wait_for 5 page_closed
check "the preview shows the images on black" wait_for 10 preview_over 3

# The daemon reads the changed file and runs that command line: the page's
# images, spread over the screen, on black.
scene_on_black() { images_over 0 0 1940x900 3 $((2 * TORCH_W)); }
daemon_hack() {
  local pid
  for pid in $(descendants "$DAEMON"); do
    [[ $(ps -o args= -p "$pid" 2>/dev/null) == "vexlar -root --no-settings-file --background black" ]] &&
      echo "$pid"
  done
}
kill -TERM "$SETTINGS"
wait_for 5 gone "$SETTINGS"
"${as_user[@]}" "${session[@]}" xscreensaver-command -activate >/dev/null
daemon_runs_hack() { [ -n "$(daemon_hack)" ]; }
check "the daemon runs Vexlar with the saved option" wait_for 10 daemon_runs_hack
check "its scene shows the page's images on black, not the settings file's ember" \
  wait_for 10 scene_on_black
import -window root "$BUILD/xscreensaver-daemon.png"
hack=$(daemon_hack)
"${as_user[@]}" "${session[@]}" xscreensaver-command -deactivate >/dev/null
check "told to stop, XScreenSaver ends it" wait_for 5 gone "${hack:-0}"
kill -TERM "$DAEMON"
check "the daemon ends" wait_for 5 gone "$DAEMON"

# A user without a ~/.xscreensaver: the two lines README.Debian gives are
# the whole file. Vexlar is the first of the list, XScreenSaver's own modes
# follow, and the rest of the settings are XScreenSaver's defaults. Every
# control of Vexlar's page is at its default, so the run shows the built-in
# defaults, the images over the tiled leaves, though the settings file says
# black.
NEW_HOME=$E2E_TMP/new-home
mkdir -p "$NEW_HOME/.config/vexlar"
mkdir -m 700 "$NEW_HOME/run"
cp "$HOME_DIR/.config/vexlar/Orvane.ini" "$NEW_HOME/.config/vexlar/"
FIRST=$(grep -x 'programs: *\\' "$PREFIX/share/doc/vexlar/README.Debian")
check "README.Debian gives the first line of a new file" test -n "$FIRST"
printf '%s\n%s\n' "$FIRST" "$LINE" >"$NEW_HOME/.xscreensaver"
[ ${#as_user[@]} = 0 ] || chown -R nobody "$NEW_HOME"
session=(env -i "DISPLAY=$DISPLAY" "HOME=$NEW_HOME" "PATH=$PREFIX/bin:/usr/bin:/bin"
         "XDG_RUNTIME_DIR=$NEW_HOME/run")
"${as_user[@]}" "${session[@]}" xscreensaver --no-splash --verbose >"$E2E_TMP/daemon.txt" 2>&1 &
DAEMON=$!
E2E_PIDS+=("$DAEMON")
# A new user's daemon answers commands only once its first helpers are up,
# which on a busy machine can take minutes: the choice is asked for until it
# is taken.
wait_for 40 "${as_user[@]}" "${session[@]}" xscreensaver-command -select 1
new_users_hack() {
  local pid
  for pid in $(descendants "$DAEMON"); do
    [[ $(ps -o args= -p "$pid" 2>/dev/null) =~ ^vexlar\ --?root\ --no-settings-file$ ]] && return 0
  done
  return 1
}
scene_on_leaves() { images_over 0 0 1940x900 0 $((2 * TORCH_W)); }
check "the first display mode of a new user's list is Vexlar" wait_for 15 new_users_hack
check "and shows the page's defaults, images over the tiled leaves, not the file's black" \
  wait_for 15 scene_on_leaves
"${as_user[@]}" "${session[@]}" xscreensaver-command -deactivate >/dev/null
kill -TERM "$DAEMON"
check "that daemon ends too" wait_for 5 gone "$DAEMON"
if [ "$E2E_FAILURES" != 0 ]; then
  echo "--- XScreenSaver's log"
  cat "$E2E_TMP/daemon.txt" "$E2E_TMP/settings.txt"
  echo "--- Vexlar in ~/.xscreensaver"
  grep -h -A1 vexlar "$HOME_DIR/.xscreensaver" "$NEW_HOME/.xscreensaver" | cat -A
fi
finish
