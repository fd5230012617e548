#!/usr/bin/env bash
# GNOME's compositor, mutter, headless with two virtual monitors and a
# session bus of its own: it has no layer-shell and no idle protocol. The
# saver opens one full-screen window a monitor at the monitor's size (as
# mutter configures them: a headless mutter gives no screenshots), the
# pointer moving does not end it, a key or a click does (through mutter's
# remote-desktop service, the only input a headless mutter takes), the
# signals do; --idle watches mutter's idle monitor on the session bus,
# starts the saver after a minute without input and waits again after a
# key; the options dialog opens natively.
source "$(dirname "$0")/wayland_lib.sh" "$1"
command -v mutter >/dev/null || skip "mutter is not installed"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
INPUT=$BUILD_DIR/tests/mutter_input
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 3\nspeed=70\nmusicchoice= 3\n' >"$SETTINGS"

# The session bus, then mutter on it, each ended by the test.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
  3>"$E2E_TMP/bus" 4>"$E2E_TMP/bus.pid" >/dev/null 2>&1 || skip "no session bus can start here"
E2E_PIDS+=("$(cat "$E2E_TMP/bus.pid")")
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_TMP/bus")
mutter --headless --wayland --no-x11 --virtual-monitor 1280x720 --virtual-monitor 800x600 \
  --wayland-display vexlar-mutter >"$E2E_TMP/mutter.txt" 2>&1 &
E2E_PIDS+=($!)
wait_for 20 test -S "$XDG_RUNTIME_DIR/vexlar-mutter" ||
  skip "mutter cannot start here: $(tail -n 2 "$E2E_TMP/mutter.txt" | tr '\n' ' ')"
export WAYLAND_DISPLAY=vexlar-mutter

# windows_configured: the saver's full-screen windows as mutter configured
# them, "WxH" one a line, from the protocol's log (a window's sizes after
# the first configure are the same).
windows_configured() {
  grep -o 'xdg_toplevel@[0-9]*\.configure([0-9]*, [0-9]*' "$1" | sort -u -t@ -k2,2n |
    sed 's/.*(\([0-9]*\), \([0-9]*\)/\1x\2/' | sort
}
configured_as() { [ "$(windows_configured "$E2E_TMP/out.txt" | xargs)" = "$1" ]; }

WAYLAND_DEBUG=client start_vexlar /s
check "one full-screen window on each virtual monitor, at its size" \
  wait_for 15 configured_as "1280x720 800x600"
check "each made full-screen on an output of its own" \
  test "$(grep -o 'set_fullscreen(wl_output@[0-9]*)' "$E2E_TMP/out.txt" | sort -u | wc -l)" = 2
check "no shortcuts inhibitor asked for (GNOME would ask the user)" \
  test "$(grep -c 'inhibit_shortcuts(' "$E2E_TMP/out.txt")" = 0
kill -TERM "$VEXLAR_PID"
check "SIGTERM ends that run" ends_within 5 "$VEXLAR_PID"

# The same, without the protocol's log, for what the user does.
start_vexlar /s
stays_running 2 "$VEXLAR_PID"
"$INPUT" move 40 30
check "moving the pointer does not end the run" stays_running 1 "$VEXLAR_PID"
check "mutter takes a key" "$INPUT" key 0x20
check "a key ends the run, with status 0" ends_within 5 "$VEXLAR_PID"
start_vexlar /s
stays_running 2 "$VEXLAR_PID"
"$INPUT" click
check "a click ends the run" ends_within 5 "$VEXLAR_PID"
check "nothing was said on stderr" test ! -s "$E2E_TMP/out.txt"
# Once the run shows its scenes (a busy machine can take a while to start).
showing() { grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$E2E_TMP/out.txt"; }
for signal in TERM INT HUP; do
  WAYLAND_DEBUG=client start_vexlar /s
  wait_for 15 showing
  kill -"$signal" "$VEXLAR_PID"
  check "SIG$signal ends the run promptly" ends_within 3 "$VEXLAR_PID"
done

# The options dialog opens natively, without layer-shell.
WAYLAND_DEBUG=client start_vexlar /c
dialog_mapped() { grep -q 'set_title("Vexlar ScreenSaver Options")' "$E2E_TMP/out.txt"; }
check "the options dialog opens on mutter" wait_for 15 dialog_mapped
check "and stays up" stays_running 1 "$VEXLAR_PID"
kill "$VEXLAR_PID"
wait "$VEXLAR_PID" 2>/dev/null

# --idle through mutter's idle monitor. Its idle time counts from its own
# start or the last input: a key first, so the minute starts now.
"$INPUT" key 0xffe1
"$VEXLAR" --idle 1 >"$E2E_TMP/watcher.txt" 2>&1 &
WATCHER=$!
E2E_PIDS+=("$WATCHER")
saver_child() { pgrep -P "$WATCHER" >/dev/null; }
check "no saver before the minute is over" stays_running 45 "$WATCHER"
check "(none started)" test -z "$(pgrep -P "$WATCHER")"
check "the watcher starts the saver after a minute without input" wait_for 30 saver_child
stays_running 2 "$WATCHER"
"$INPUT" key 0x20
check "a key ends that run" wait_for 10 bash -c "! pgrep -P $WATCHER"
check "the watcher goes on" running "$WATCHER"
check "nothing was said" test ! -s "$E2E_TMP/watcher.txt"
kill -TERM "$WATCHER"
check "SIGTERM ends the watcher" ends_within 5 "$WATCHER"

# Without the idle monitor (no session bus) the watcher names what it
# looked for.
DBUS_SESSION_BUS_ADDRESS=unix:path=$E2E_TMP/no-bus "$VEXLAR" --idle 1 >"$E2E_TMP/refused.txt" 2>&1
check "without any idle interface --idle ends with status 1" test $? = 1
for interface in ext-idle-notify-v1 org_kde_kwin_idle org.gnome.Mutter.IdleMonitor; do
  check "and names $interface" grep -q "$interface" "$E2E_TMP/refused.txt"
done
finish
