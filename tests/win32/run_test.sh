#!/usr/bin/env bash
# Runs one Windows test program under Wine as the end-to-end tests run the
# saver: in a Wine prefix of its own, copied from the run's, on an X server
# of its own. A prefix's windows live on the display its first program
# found, so test programs sharing one prefix could not each have a screen.
#   tests/win32/run_test.sh path/to/x_tests.exe [arguments...]
# With VEXLAR_TEST_DPI set, the display is at that many dots an inch.
source "$(dirname "$0")/../e2e/wine/lib.sh" "$1"
start_xvfb 1024x768
[ -n "${VEXLAR_TEST_DPI:-}" ] && use_dpi "$VEXLAR_TEST_DPI"
wine "$@"
