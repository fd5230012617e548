#!/usr/bin/env bash
# vexlar.scr /s under Wine on two monitors of different sizes: the scenario
# of ../scenarios/monitors.sh, the run's windows as Windows sees them.
#
# Wine reads the monitors from Xinerama here (with RandR off, since Xvfb's
# RandR has one output whatever monitors it is told of), and Xvfb's
# Xinerama puts every head at the screen's origin: the two monitors overlap.
# The larger monitor's scene is checked where only it reaches, below the
# smaller one, and the smaller one's where it lies on top.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
XVFB_OPTIONS=(+xinerama -extension RANDR)
start_xvfb 1280x1024 1280x800
MONITORS="1280x1024+0+0 1280x800+0+0"
SEEN=("1280x800+0+0 1280x800+0+0" "1280x1024+0+0 1280x224+0+800")
NO_MONITOR=
source "$(dirname "$0")/../scenarios/monitors.sh"
finish
