#!/usr/bin/env bash
# An installed Vexlar: the tree that `cmake --install` lays out runs every
# mode and finds its data, the man page renders and names files that are
# there, the texts a user reads first say what they must, the install
# comes out again as README says, and the Debian package holds the same tree
# with the right dependencies, the icon at every size, and passes lintian.
source "$(dirname "$0")/lib.sh" "$1"
BUILD=$VEXLAR_BUILD_DIR
PREFIX=$E2E_TMP/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
VEXLAR=$PREFIX/bin/vexlar

MAN=$PREFIX/share/man/man6/vexlar.6.gz
for f in bin/vexlar share/vexlar/potsprite.bmp share/vexlar/lanfa1.Mid share/man/man6/vexlar.6.gz \
         share/applications/vexlar.desktop share/doc/vexlar/README.md \
         share/doc/vexlar/examples/vexlar-idle.desktop \
         share/doc/vexlar/copyright share/doc/vexlar/changelog.gz share/doc/vexlar/README.Debian \
         libexec/vexlar/vexlar-music.so libexec/vexlar/vexlar-dialogs.so \
         libexec/vexlar/vexlar-gnome-idle.so \
         share/xscreensaver/config/vexlar.xml libexec/xscreensaver/vexlar; do
  check "installed: $f" test -s "$PREFIX/$f"
done
check "the man page is gzipped" gzip -t "$MAN"
check "the man page renders cleanly" bash -c \
  "MANWIDTH=80 man -l '$MAN' 2>&1 | grep -q 'Orvane.ini' &&
   zcat '$MAN' | groff -man -Tutf8 -ww -z 2>&1 | (! grep -q .)"
released=$(zcat "$PREFIX/share/doc/vexlar/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -1)
check "the man page is dated as the newest changelog entry" bash -c \
  "zcat '$MAN' | grep -q '^.TH VEXLAR 6 \"$(date -u -d "$released" +%F)\"'"
check "the man page has every section a user looks for" bash -c \
  "MANWIDTH=80 man -l '$MAN' 2>/dev/null | grep -c '^\(SEE ALSO\|AUTHOR\|COPYRIGHT\|FILES\|EXIT STATUS\)\$' | grep -qx 5"
check "XScreenSaver's description names the command" grep -q '<command arg="-root"/>' \
  "$PREFIX/share/xscreensaver/config/vexlar.xml"
check "XScreenSaver's runs leave the settings file aside" \
  grep -q '<command arg="--no-settings-file"/>' "$PREFIX/share/xscreensaver/config/vexlar.xml"
check "XScreenSaver's description is well-formed" xmllint --noout "$PREFIX/share/xscreensaver/config/vexlar.xml"
check "the desktop entry opens the options" grep -qx 'Exec=vexlar /c' \
  "$PREFIX/share/applications/vexlar.desktop"

# What a user reads first: the usage points at the manual; README.Debian's
# line for ~/.xscreensaver is the description's command; README.Debian and
# the manual speak of Wayland and the idle watcher, and the manual's
# compositors are README's.
check "--help names the manual" bash -c "'$VEXLAR' --help | grep -q 'man vexlar'"
DEBIAN_README=$PREFIX/share/doc/vexlar/README.Debian
check "README.Debian's line carries the description's command" \
  grep -qE '^ *vexlar -root --no-settings-file +\\n\\$' "$DEBIAN_README"
for word in Wayland 'vexlar --idle'; do
  check "README.Debian speaks of $word" grep -q -- "$word" "$DEBIAN_README"
done
# compositors TEXT: the list after the first "layer-shell protocol", one
# name a line.
compositors() {
  tr '\n' ' ' <<<"$1" | sed -E 's/ +/ /g' | grep -o 'layer-shell protocol[: (]*[^.)]*' | head -1 |
    sed -E 's/^layer-shell protocol[: (]*//' | tr ',' '\n' | sed -E 's/^ *//; s/ *$//'
}
man_list=$(compositors "$(zcat "$MAN")")
readme_list=$(compositors "$(cat "$PREFIX/share/doc/vexlar/README.md")")
check "the manual names README's Wayland compositors" \
  test -n "$readme_list" -a "$man_list" = "$readme_list"
# README as a newcomer reads it: its picture of the scene is installed
# beside it, "Two commands" shows the two, and installing comes before the
# developers.
README=$PREFIX/share/doc/vexlar/README.md
picture=$(sed -n 's/^!\[[^]]*\](\([^)]*\.png\))$/\1/p' "$README" | head -1)
check "README shows a picture of the scene, installed beside it" \
  bash -c "[ -n '$picture' ] && [ \"\$(identify -format '%m' '$PREFIX/share/doc/vexlar/$picture')\" = PNG ]"
check "README's two commands are ./run and ./test" test "$(sed -n '/^## Two commands/,/^## /p' "$README" |
  sed -n 's/^    \(\.\/[a-z]*\) .*/\1/p' | tr '\n' ' ')" = "./run ./test "
check "README says how to install before it turns to developers" test \
  "$(grep -n '^## Installing' "$README" | cut -d: -f1)" -lt "$(grep -n '^## For developers' "$README" | cut -d: -f1)"

# Uninstalling an install into a prefix with README's three lines: the
# files the install's manifest lists, then the folders it made. Other tests
# install from this build tree too, so this install is made again until the
# manifest is its own.
AGAIN=$E2E_TMP/home/.local
our_manifest() {
  cmake --install "$BUILD" --prefix "$AGAIN" >/dev/null &&
    mkdir -p "$E2E_TMP/tree/build" &&
    cp "$BUILD/install_manifest.txt" "$E2E_TMP/tree/build/" &&
    grep -q . "$E2E_TMP/tree/build/install_manifest.txt" &&
    ! grep -qv "^$AGAIN/" "$E2E_TMP/tree/build/install_manifest.txt"
}
check "an install lists the files it laid out" wait_for 60 our_manifest
sed -n '/^    xargs .*install_manifest/,/^$/p' "$PREFIX/share/doc/vexlar/README.md" >"$E2E_TMP/uninstall.sh"
check "README says how to uninstall an install into a prefix" test "$(grep -c . "$E2E_TMP/uninstall.sh")" = 3
(cd "$E2E_TMP/tree" && HOME=$E2E_TMP/home bash -e "$E2E_TMP/uninstall.sh")
check "README's lines remove every file of the install" test -z "$(find "$AGAIN" ! -type d)"
check "and Vexlar's folders" bash -c "! ls -d '$AGAIN'/{share,libexec}/vexlar '$AGAIN'/share/doc/vexlar \
  '$AGAIN'/share/xscreensaver '$AGAIN'/libexec/xscreensaver 2>/dev/null | grep -q ."

start_xvfb 800x600
check "the frameworks' hack runs the installed program in hack mode" bash -c \
  "[ -x '$PREFIX/libexec/xscreensaver/vexlar' ] &&
   XSCREENSAVER_WINDOW=junk '$PREFIX/libexec/xscreensaver/vexlar' 2>&1 | grep -q 'XSCREENSAVER_WINDOW is no window id'"
background_pixel() {
  convert "$PREFIX/share/vexlar/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
    grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f'
}
shows_background() { [ "$(pixel 1 1)" = "$(background_pixel)" ]; }

start_vexlar /s
check "/s from the installed tree draws its background" wait_for 5 shows_background
xdotool key Escape
check "/s ends on a key" wait_for 2 gone "$VEXLAR_PID"

start_vexlar /c
check "/c opens the options dialog" wait_for 5 xdotool search --name 'Vexlar ScreenSaver Options'
kill -TERM "$VEXLAR_PID"
wait_for 2 gone "$VEXLAR_PID"

if [ -x "$BUILD/tests/preview_host" ]; then
  coproc HOST { "$BUILD/tests/preview_host"; }
  E2E_PIDS+=("$HOST_PID")
  read -r -t 5 host <&"${HOST[0]}"
  start_vexlar /p "$host"
  check "/p shows the preview in its host" wait_for 5 bash -c \
    "xwininfo -id $host -children | grep -q 'Preview'"
  kill "$HOST_PID"
  check "/p ends with its host" wait_for 2 gone "$VEXLAR_PID"
fi

# The Debian package: same tree under /usr, with its run-time dependencies.
(cd "$E2E_TMP" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$E2E_TMP/pkg" >/dev/null)
DEB=$(ls "$E2E_TMP"/pkg/vexlar_*.deb 2>/dev/null | head -1)
check "a package was built" test -s "$DEB"
depends=$(dpkg-deb -f "$DEB" Depends)
for dep in libqt6widgets6 libfluidsynth3 timgm6mb-soundfont qt6-qpa-plugins; do
  check "the package depends on $dep" grep -q "$dep" <<<"$depends"
done
suggests=$(dpkg-deb -f "$DEB" Suggests)
for tool in xscreensaver xsecurelock xss-lock xautolock; do
  check "the package suggests $tool" grep -qw "$tool" <<<"$suggests"
done
check "the package is in section x11" test "$(dpkg-deb -f "$DEB" Section)" = x11
dpkg-deb -x "$DEB" "$E2E_TMP/root"
check "the package holds the program and its data" test -x "$E2E_TMP/root/usr/bin/vexlar" -a \
  -s "$E2E_TMP/root/usr/share/vexlar/potmask.bmp" -a -s "$E2E_TMP/root/usr/share/vexlar/kesto4.Mid"
check "the package holds the gzipped man page" gzip -t "$E2E_TMP/root/usr/share/man/man6/vexlar.6.gz"
# Every file the manual's FILES section names under /usr is in the package.
zcat "$MAN" | sed -n '/^\.SH FILES/,/^\.SH /p' | sed -n 's/^\.I \(\/usr\/[^ ]*\)$/\1/p' |
  sed 's/\\-/-/g' >"$E2E_TMP/files.txt"
check "the manual's FILES names the program, its modules and its data" \
  test "$(grep -c '^/usr/\(bin/vexlar\|libexec/vexlar/vexlar-\(dialogs\|music\|gnome-idle\).so\|share/vexlar/\)$' \
    "$E2E_TMP/files.txt")" = 5
while read -r named; do
  check "the package holds $named, which the manual names" test -e "$E2E_TMP/root$named"
done <"$E2E_TMP/files.txt"
for word in Wayland 'vexlar --idle'; do
  check "the package's description speaks of $word" \
    bash -c "dpkg-deb -f '$DEB' Description | grep -q -- '$word'"
done
icon_size() { identify -format '%wx%h' "$E2E_TMP/root/usr/share/icons/hicolor/$1/apps/vexlar.png"; }
for size in 16 22 24 32 48 64 128 256; do
  check "the package holds the ${size}x$size icon" test "$(icon_size "${size}x$size")" = "${size}x$size"
done
if command -v lintian >/dev/null; then
  # Lintian's own warning about running as root goes to stderr, not the report.
  lintian_clean() {
    lintian --fail-on error,warning "$DEB" >"$E2E_TMP/lintian.txt" 2>/dev/null &&
      ! grep -q '^[EW]: ' "$E2E_TMP/lintian.txt" || { cat "$E2E_TMP/lintian.txt"; return 1; }
  }
  check "lintian reports no errors and no warnings" lintian_clean
else
  echo "skipped: lintian is not installed, so the package's lint check did not run"
fi
PREFIX=$E2E_TMP/root/usr
start_vexlar_from() { "$1" /s >"$E2E_TMP/out.txt" 2>&1 & VEXLAR_PID=$!; E2E_PIDS+=("$VEXLAR_PID"); }
start_vexlar_from "$E2E_TMP/root/usr/bin/vexlar"
check "the packaged program finds its data" wait_for 5 shows_background
kill -TERM "$VEXLAR_PID"
wait_for 2 gone "$VEXLAR_PID"
finish
