# The end-to-end scenarios' driver for the Windows build under Wine: how a
# scenario in ../scenarios/ starts, sees and drives the program here, mostly
# through Windows' own eyes (the test program host_window.exe). The Linux
# build's twin is ../driver.sh; ../scenarios/README.md lists what each
# driver gives. Sourced after lib.sh, which gives settings and SETTINGS.

# start_time SECONDS, reply_time SECONDS: the deadline for a program to
# start and show what it shows, and for a running program to answer an
# input or a change of its host, given as on Linux. Every Windows program
# is started by Wine here, and a window's end goes through the Wine server.
start_time() { echo $(($1 > 20 ? $1 : 20)); }
reply_time() { echo $((2 * $1 > 10 ? 2 * $1 : 10)); }

# A copy of the program (pictures_copy) has its pictures beside it, as the
# zip and the installer lay them out.
COPY_NAME=vexlar.scr
COPY_PICTURES=.

# The options dialog: shown, how many are shown, and its geometry as
# "<client WxH> W H X Y" (W H X Y the whole window with its frame).
options_dialogs() { window_texts | grep "^\"$OPTIONS_TITLE\" "; }
dialog_shown() { [ -n "$(options_dialogs)" ] && [ -n "$(x_window "$OPTIONS_TITLE")" ]; }
dialogs_shown() { options_dialogs | wc -l; }
dialog_geometry() {
  [[ $(options_dialogs) =~ \"\ ([0-9]+x[0-9]+)\ ([0-9]+)x([0-9]+)([-+][0-9]+)([-+][0-9]+): ]]
  echo "${BASH_REMATCH[1]:-none} ${BASH_REMATCH[2]:-0} ${BASH_REMATCH[3]:-0}" \
    "$((${BASH_REMATCH[4]:-0})) $((${BASH_REMATCH[5]:-0}))"
}

# start_preview_host [--size WxH] [--at X,Y] [--in-window]: a host window
# made by the Windows test program (start_host_window), inside a
# dialog-like frame with --in-window; sets HOST, HOST_PID, HOST_IN and
# HOST_X, HOST_Y (where its client area starts on the screen). close_host:
# the program closes it (with the frame around it).
start_preview_host() { start_host_window "${@/#--in-window/--in-frame}"; }
close_host() { echo close >&"$HOST_IN"; }

# embedded [WxH]: the host holds one window, of another process, filling it
# (152x112 unless given).
embedded() {
  [ "$(wine "$HOST_WINDOW" --children "$HOST" 2>/dev/null | tr -d '\r' | sed 's/^"[^"]*" //')" = \
    "0,0 ${1:-152x112} visible foreign" ]
}

# only_the_host_shown: the host is the only visible top-level window.
only_the_host_shown() { [ "$(window_texts | grep -vc '^"Vexlar test host"')" = 0 ]; }

# monitors: the heads the X server tells of (Wine reads the monitors from
# Xinerama), as WxH+X+Y, sorted.
monitors() { xdpyinfo -ext XINERAMA | awk '/head #/ {print $3 "+" $5}' | tr , + | sort | xargs; }

# saver_windows: the run's windows as Windows sees them (visible,
# top-level, untitled): WxH+X+Y, sorted.
saver_windows() { window_texts | awk '$1 == "\"\"" {sub(":", "", $3); print $3}' | sort | xargs; }

# exec_program ARGS... &: the background shell becomes the program, so that
# $! is the program's own process (Wine's becomes the Windows process).
exec_program() { exec wine "$VEXLAR" "$@"; }

# windows_shown: how many visible top-level windows Windows sees (the test
# starts no other).
windows_shown() { window_texts | wc -l; }

# note_windows, then no_window_left: the whole screen is black again. (Wine
# keeps X windows of its own, so their number tells nothing.)
note_windows() { :; }
no_window_left() { screen_black "$(xdpyinfo | awk '/dimensions:/ {print $2; exit}')+0+0"; }
