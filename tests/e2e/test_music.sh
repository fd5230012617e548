#!/usr/bin/env bash
# Music for real: with a sound server on a null sink, recording the sink's
# monitor while the saver runs hears the tunes; with no sound server at all
# the run is silent, works the same and prints nothing.
source "$(dirname "$0")/lib.sh" "$1"
export HOME=$E2E_TMP/home
mkdir -p "$HOME/.config/pulse"
# No sound server may start behind the test's back.
echo "autospawn = no" >"$HOME/.config/pulse/client.conf"
printf '[Vexlar]\nmusicchoice= 1\n' >"$XDG_CONFIG_HOME/vexlar/Orvane.ini"
start_xvfb 800x600

pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes \
  -L "module-null-sink sink_name=vexlar_test" -L module-native-protocol-unix \
  >"$E2E_TMP/pulse.txt" 2>&1 &
PULSE=$!
E2E_PIDS+=("$PULSE")
check "the sound server is up" wait_for 10 pactl info
parec -d vexlar_test.monitor --file-format=wav "$E2E_TMP/heard.wav" &
RECORDER=$!
E2E_PIDS+=("$RECORDER")
start_vexlar /s
wait_for 10 bash -c "[ \$(stat -c %s '$E2E_TMP/heard.wav') -gt 800000 ]"  # about 5 s of sound
kill "$RECORDER"
xdotool key a
check "the run ends on a key with music playing" wait_for 2 gone "$VEXLAR_PID"
rms=$(sox "$E2E_TMP/heard.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
echo "RMS heard: $rms"
check "the tunes are heard" awk -v r="$rms" 'BEGIN { exit !(r > 0.001) }'
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
kill "$PULSE"
wait_for 5 gone "$PULSE"

start_vexlar /s
check "without a sound server the saver runs" stays_running 3 "$VEXLAR_PID"
kill -TERM "$VEXLAR_PID"
check "and ends on SIGTERM" wait_for 2 gone "$VEXLAR_PID"
check "silently: nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
