#!/usr/bin/env bash
# An installed Vexlar: the tree that `cmake --install` lays out runs every
# mode and finds its data, the man page renders, and the Debian package holds
# the same tree with the right dependencies, the icon at every size, and
# passes lintian.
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
         libexec/vexlar/vexlar-music.so \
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
check "XScreenSaver's description is well-formed" xmllint --noout "$PREFIX/share/xscreensaver/config/vexlar.xml"
check "the desktop entry opens the options" grep -qx 'Exec=vexlar /c' \
  "$PREFIX/share/applications/vexlar.desktop"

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
