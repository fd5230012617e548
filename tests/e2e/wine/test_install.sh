#!/usr/bin/env bash
# The Windows packages, made from this build with CPack: the installer run
# silently under Wine puts vexlar.scr into the system folder, where the
# Screen Saver settings list savers, its data into Program Files\Vexlar, and
# an entry into the list of programs; the saver started from the system
# folder finds its data there. The uninstaller takes away everything the
# installer wrote and leaves the user's settings. The zip holds the program
# with its data, the README and the licence beside it.
source "$(dirname "$0")/lib.sh" "$1"
SYSTEM_SCR=$WINEPREFIX/drive_c/windows/system32/vexlar.scr
PROGRAM_DATA=$WINEPREFIX/drive_c/Program\ Files/Vexlar
start_xvfb 800x600
make_packages

# The zip: one folder, the program, every bitmap, tune and thumbnail of the
# data, the Windows README and the licence.
(cd "$DATA" && ls *.bmp *.Mid *.png) | sort >"$E2E_TMP/data.txt"
check "the zip holds vexlar.scr, the data, the README and the licence in one folder" diff \
  <(unzip -Z1 "$ZIP" | grep -v '/$' | sed 's|^[^/]*/||' | sort) \
  <(sort "$E2E_TMP/data.txt" - <<<$'vexlar.scr\nREADME.txt\nLICENSE.txt')
check "the licence in the zip is the tree's, with Windows line breaks" \
  cmp <(unzip -p "$ZIP" "vexlar-$VERSION-win64/LICENSE.txt") <(sed 's/$/\r/' "$(dirname "$0")/../../../LICENSE")
# The README is for Windows users: how to install, configure, preview and
# uninstall, and where the settings live; nothing of Linux.
unzip -p "$ZIP" "vexlar-$VERSION-win64/README.txt" >"$E2E_TMP/README.txt"
check "the README has Windows line breaks" \
  test "$(grep -c $'\r$' "$E2E_TMP/README.txt")" = "$(wc -l <"$E2E_TMP/README.txt")"
for said in "vexlar-$VERSION-setup.exe" 'Screen saver settings' 'Settings...' 'Preview' \
  'Configure' 'Uninstall' '%APPDATA%\Vexlar\Orvane.ini' 'C:\Program Files\Vexlar'; do
  check "the README says \"$said\"" grep -qF "$said" "$E2E_TMP/README.txt"
done
check "and nothing of Linux" bash -c "! grep -qiE 'linux|x11|wayland|xscreensaver|cmake' '$E2E_TMP/README.txt'"

programs() { wine uninstaller --list 2>/dev/null | tr -d '\r'; }
entry() { programs | grep -qx 'Vexlar|||Vexlar screen saver'; }
no_entry() { ! programs | grep -qi vexlar; }
check "before installing, no entry in the list of programs names Vexlar" no_entry

prefix_state >"$E2E_TMP/before.txt"
wine "$SETUP" /S >"$E2E_TMP/setup.txt" 2>&1
check "the installer ends with status 0" test $? -eq 0
prefix_state >"$E2E_TMP/installed.txt"
# The same program as in the zip: each package strips its own copy, which
# differs only in the header's time stamp (bytes 137 to 140) and checksum
# (bytes 217 to 220).
in_system_folder() {
  [ -f "$SYSTEM_SCR" ] && unzip -p "$ZIP" "vexlar-$VERSION-win64/vexlar.scr" >"$E2E_TMP/zip.scr" &&
    [ "$(stat -c %s "$SYSTEM_SCR")" = "$(stat -c %s "$E2E_TMP/zip.scr")" ] &&
    cmp -l "$SYSTEM_SCR" "$E2E_TMP/zip.scr" | awk '$1 < 137 || ($1 > 140 && $1 < 217) || $1 > 220 { bad = 1 } END { exit bad }'
}
check "vexlar.scr is in the system folder" in_system_folder
check "as one file of at most 3 MB" test "$(stat -c %s "$SYSTEM_SCR")" -le $((3 * 1024 * 1024))
# Its resources, read back by the resource compiler of the build's binutils:
# the name the Screen Saver settings list it by, its version and its icon at
# four sizes.
RC=$(sed -n 's/^CMAKE_OBJCOPY:FILEPATH=\(.*\)objcopy$/\1windres/p' "$BUILD/CMakeCache.txt")
"$RC" -i "$SYSTEM_SCR" -O rc >"$E2E_TMP/resources.rc" 2>/dev/null
for value in '"FileDescription", "SCRNSAVE: Vexlar"' '"ProductName", "SCRNSAVE: Vexlar"' \
  "\"FileVersion\", \"$VERSION\"" "\"ProductVersion\", \"$VERSION\"" \
  '"CompanyName", "The Vexlar developers"'; do
  check "its version record holds $value" grep -qF "VALUE $value" "$E2E_TMP/resources.rc"
done
check "its icon holds four sizes" grep -q 'Has 4 elements' "$E2E_TMP/resources.rc"
check "and not in the 32-bit one" test ! -e "$WINEPREFIX/drive_c/windows/syswow64/vexlar.scr"
check "the data is in Program Files\\Vexlar" diff <(cd "$PROGRAM_DATA" && ls *.bmp *.Mid *.png | sort) "$E2E_TMP/data.txt"
check "with the README and the licence" test -s "$PROGRAM_DATA/README.txt" -a -s "$PROGRAM_DATA/LICENSE.txt"
check "the program is not left in Program Files\\Vexlar" test ! -e "$PROGRAM_DATA/vexlar.scr"
check "an uninstaller is there" test -s "$PROGRAM_DATA/Uninstall.exe"
check "the list of programs has an entry for it" entry
check "which records the data's folder" recorded_folder 'C:\\Program Files\\Vexlar'

# The installed saver, started from the system folder, draws with the data
# from Program Files: the tiled leaves.
settings "musicchoice= 3" "background= 0"
VEXLAR='C:\windows\system32\vexlar.scr'
start_vexlar /s
check "the installed saver finds its pictures in Program Files" wait_for 20 leaves_shown
xdotool key space
check "and ends on a key" wait_for 5 gone "$VEXLAR_PID"

uninstall "$PROGRAM_DATA/Uninstall.exe"
check "the uninstaller removes vexlar.scr from the system folder" test ! -e "$SYSTEM_SCR"
check "and Program Files\\Vexlar" test ! -e "$PROGRAM_DATA"
check "and the entry in the list of programs" wait_for 10 no_entry
check_nothing_left
finish
