#!/usr/bin/env bash
# The installer told to put the data into a folder of the user's choice (the
# "Choose Install Location" page; /D= when silent): the saver in the system
# folder finds its data there, through the folder the installer recorded.
# Uninstalling removes that folder and everything else the installer wrote,
# and leaves the folder above it, which was the user's.
source "$(dirname "$0")/lib.sh" "$1"
CHOSEN=$WINEPREFIX/drive_c/Tools/Vexlar
start_xvfb 800x600
make_packages
mkdir -p "$WINEPREFIX/drive_c/Tools"

prefix_state >"$E2E_TMP/before.txt"
# /D= comes last and unquoted, as the installer reads it.
wine "$SETUP" /S '/D=C:\Tools\Vexlar' >"$E2E_TMP/setup.txt" 2>&1
check "the installer ends with status 0" test $? -eq 0
prefix_state >"$E2E_TMP/installed.txt"
check "the data is in the chosen folder" test -f "$CHOSEN/potsprite.bmp" -a -f "$CHOSEN/thumb1.png"
check "and nowhere else" test ! -e "$WINEPREFIX/drive_c/Program Files/Vexlar"
check "the program is in the system folder" test -f "$WINEPREFIX/drive_c/windows/system32/vexlar.scr"
check "the installer records the chosen folder" recorded_folder 'C:\\Tools\\Vexlar'

settings "musicchoice= 3" "background= 0"
VEXLAR='C:\windows\system32\vexlar.scr'
start_vexlar /s
check "the installed saver finds its pictures in the chosen folder" wait_for 20 leaves_shown
xdotool key space
check "and ends on a key" wait_for 5 gone "$VEXLAR_PID"
check "without a message" test ! -s "$E2E_TMP/out.txt"

uninstall "$CHOSEN/Uninstall.exe"
check "the uninstaller removes the chosen folder" test ! -e "$CHOSEN"
check "and leaves the folder above it" test -d "$WINEPREFIX/drive_c/Tools"
check_nothing_left
finish
