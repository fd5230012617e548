#!/usr/bin/env bash
# Every promise of the full-screen saver on layer-shell, kept by its other
# shell, the full-screen windows of compositors without layer-shell: the
# saver's own test, on a headless sway told to keep layer-shell from the
# saver.
export VEXLAR_TEST_WITHOUT_LAYER_SHELL=1
source "$(dirname "$0")/test_wayland_saver.sh" "$1"
