# The end-to-end scenarios' driver for the Linux build on a private X
# server: how a scenario in scenarios/ starts, sees and drives the program
# here. The Windows build's twin is wine/driver.sh; scenarios/README.md
# lists what each driver gives. Sourced after lib.sh.

SETTINGS=$XDG_CONFIG_HOME/vexlar/Orvane.ini
DATA=$(dirname "$VEXLAR")/data

# start_time SECONDS, reply_time SECONDS: the deadline for a program to
# start and show what it shows, and for a running program to answer an
# input or a change of its host, given as on this system.
start_time() { echo "$1"; }
reply_time() { echo "$1"; }

# settings LINE...: the settings file holds section [Vexlar] and these lines.
settings() { printf '[Vexlar]\n' >"$SETTINGS"; printf '%s\n' "$@" >>"$SETTINGS"; }

# A copy of the program (pictures_copy) is laid out as a build tree: its
# pictures in data/ beside it.
COPY_NAME=vexlar
COPY_PICTURES=data

# The options dialog: shown, how many are shown, its geometry as
# "<client WxH> W H X Y" (the whole window: a bare X server puts no frame
# around it).
# (xwininfo is never given an empty id: it would wait for a click.)
dialog_info() {
  local win
  win=$(x_window "$OPTIONS_TITLE")
  [ -n "$win" ] && xwininfo -id "$win"
}
dialog_shown() { dialog_info | grep -q 'IsViewable'; }
dialogs_shown() { xdotool search --onlyvisible --name "^$OPTIONS_TITLE\$" 2>/dev/null | wc -l; }
dialog_geometry() {
  dialog_info | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width:/{w=$NF} /Height:/{h=$NF} END{print (w ? w "x" h : "none"), w + 0, h + 0, x + 0, y + 0}'
}

# start_preview_host [--size WxH] [--at X,Y] [--in-window]: a window for a
# preview, made by the test's own X client (start_host), inside a larger
# top-level window with --in-window; sets HOST, HOST_PID, HOST_IN and
# HOST_X, HOST_Y (where it starts on the screen). close_host: its owner
# destroys it (with the window around it).
start_preview_host() {
  start_host "${@/#--in-window/--in-dialog}"
  read -r HOST_X HOST_Y < <(xwininfo -id "$HOST" |
    awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
}
close_host() { echo destroy >&"$HOST_IN"; }

# embedded [WxH]: the host's only child is a window of ours filling it from
# its origin, at the host's size (152x112 unless given).
embedded() {
  local tree child
  tree=$(xwininfo -id "$HOST" -tree) || return 1
  grep -q '^ *1 child:' <<<"$tree" || return 1
  child=$(grep -E "^ *0x[0-9a-f]+ \"Preview\": .* ${1:-152x112}\+0\+0 " <<<"$tree" |
    awk '{print $1}')
  [ -n "$child" ] && our_windows "$VEXLAR_PID" | grep -qx "$((child))"
}

# only_the_host_shown: every window of the run that is on the screen stands
# inside the host.
only_the_host_shown() {
  local w up root
  root=$(($(xwininfo -root | awk '/Window id:/ {print $4}')))
  for w in $(our_windows "$VEXLAR_PID"); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' || continue
    up=$w
    until [ "$((up))" = "$HOST" ]; do
      up=$(xwininfo -id "$up" -children 2>/dev/null | awk '/Parent window id:/ {print $4}')
      [ -n "$up" ] && [ "$((up))" != "$root" ] || return 1
    done
  done
}

# monitors: the monitors the X server tells of, as WxH+X+Y, sorted.
monitors() { xrandr --listmonitors | awk 'NR > 1 {print $3}' | sed 's|/[0-9]*||g' | sort | xargs; }

# saver_windows: the run's windows that are on the screen, as WxH+X+Y, sorted.
saver_windows() {
  local w
  for w in $(our_windows "$VEXLAR_PID"); do
    xwininfo -id "$w" | awk '/IsViewable/ {v = 1} /Absolute upper-left X/ {x = $NF}
      /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
      END {if (v) print w "x" h "+" x "+" y}'
  done | sort | xargs
}

# exec_program ARGS... &: the background shell becomes the program, so that
# $! is the program's own process (Wine's becomes the Windows process).
exec_program() { exec "$VEXLAR" "$@"; }

# windows_shown: how many windows of the run are on the screen.
windows_shown() { xdotool search --all --onlyvisible --pid "$VEXLAR_PID" 2>/dev/null | wc -l; }

# note_windows, then no_window_left: the X server has no more top-level
# windows than when note_windows was called.
top_level_windows() { xwininfo -root -children | grep -c '^ *0x'; }
note_windows() { WINDOWS_BEFORE=$(top_level_windows); }
no_window_left() { [ "$(top_level_windows)" -le "$WINDOWS_BEFORE" ]; }
