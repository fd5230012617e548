#!/usr/bin/env bash
# A box during a run, above the full-screen windows of compositors without
# layer-shell (a popup of the window, not of a layer surface): the box's own
# test, on a headless sway told to keep layer-shell from the saver.
export VEXLAR_TEST_WITHOUT_LAYER_SHELL=1
source "$(dirname "$0")/test_wayland_box.sh" "$1"
