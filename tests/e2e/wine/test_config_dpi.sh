#!/usr/bin/env bash
# vexlar.scr /c under Wine with the display at 125 % and 150 % (LogPixels
# 120 and 144), as laptops are often set: the program declares itself DPI
# aware in its manifest, so the options dialog is laid out at the display's
# scale, its client area the design's scaled, centred on the screen, and
# still works from the keyboard. (That every caption fits its control is
# measured inside the dialogs' own process, by dialogs_dpi_tests.)
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
start_xvfb 1024x768

has_caption() { options_dialogs | grep -qF "\"$1\""; }

for case in 120:521x496 144:626x596; do
  dpi=${case%%:*} size=${case#*:}
  use_dpi "$dpi"
  start_vexlar /c
  check "at $dpi DPI the options dialog opens" wait_for 20 dialog_shown
  read -r client w h x y < <(dialog_geometry)
  check "its client area is 417x397 scaled: $size" test "$client" = "$size"
  check "it is centred on the screen" \
    test $(((2 * x + w - 1024) ** 2 <= 1 && (2 * y + h - 768) ** 2 <= 1)) -eq 1
  for caption in "Centered Mode (Single Image)" "Select Other Options" "&Apply Changes"; do
    check "it shows \"$caption\"" has_caption "$caption"
  done
  dialog_key alt+c
  check "Alt+C (Cancel) ends it" wait_for 10 gone "$VEXLAR_PID"
done
finish
