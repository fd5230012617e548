#!/usr/bin/env bash
# A locker and the saver on a headless sway: swaylock started during a run
# takes the keyboard, and the run ends, so the lock (green here) is what the
# screen shows, not the scene above it. The sway recipe of the README and
# the man page, swayidle with a saver time and a later lock time (short
# ones here), locks at its lock time while the saver runs.
source "$(dirname "$0")/wayland_lib.sh" "$1"
command -v swaylock >/dev/null || skip "swaylock is not installed"
start_sway
set_output HEADLESS-1 800x600
printf '[Vexlar]\npicchoice= 8\nquantity=1\ncentered=1\nbackground= 0\nspeed=70\nmusicchoice= 3\n' >"$SETTINGS"
torch_scenes "$E2E_TMP/scene" 800x600 0
scene_shows() { output_shows HEADLESS-1 0 0 "$E2E_TMP"/scene?.png; }
convert -size 800x600 xc:'#00FF00' "$E2E_TMP/lock.png"
lock_shows() { output_shows HEADLESS-1 0 0 "$E2E_TMP/lock.png"; }
# end_locker: the swaylock this test started on its sway (with -f it
# forks away from swayidle), found by the compositor it talks to.
end_locker() {
  local pid
  for pid in $(pgrep -x swaylock); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WAYLAND_DISPLAY=$WAYLAND_DISPLAY" &&
      kill "$pid"
  done
}
# The headless sway has no keyboard of its own: one that stays, as a real
# one does, for the locker to take from the saver.
wtype -s 600000 -k F24 >/dev/null 2>&1 &
E2E_PIDS+=($!)

start_vexlar /s
check "the scene shows" wait_for 10 scene_shows
swaylock -c 00ff00 >"$E2E_TMP/swaylock.txt" 2>&1 &
LOCKER=$!
E2E_PIDS+=("$LOCKER")
check "a locker that takes the keyboard ends the run, with status 0" ends_within 10 "$VEXLAR_PID"
check "and the lock is what shows" wait_for 10 lock_shows
keep_shot HEADLESS-1 wayland-locker
kill "$LOCKER"
wait "$LOCKER" 2>/dev/null

# The recipe: the saver after 2 idle seconds, the lock after 8.
swayidle timeout 2 "$VEXLAR /s" timeout 8 "swaylock -f -c 00ff00" >"$E2E_TMP/swayidle.txt" 2>&1 &
SWAYIDLE=$!
E2E_PIDS+=("$SWAYIDLE")
check "swayidle starts the saver" wait_for 15 scene_shows
saver=$(pgrep -f -n "^$VEXLAR /s")
check "at the lock time the lock shows" wait_for 20 lock_shows
check "and the saver has ended" wait_for 5 bash -c "! kill -0 $saver 2>/dev/null"
kill "$SWAYIDLE"
end_locker
finish
