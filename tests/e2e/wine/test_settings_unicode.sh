#!/usr/bin/env bash
# A settings file saved by Notepad as "Unicode" (UTF-16, little-endian, with
# its byte order mark, CR LF line breaks): the options dialog shows what it
# holds, and Enter (Apply) writes the choices back into it in the same
# encoding, keeping the user's own lines.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/driver.sh"
start_xvfb 800x600
printf '; Notizen: Grüße\r\n[Vexlar]\r\npicchoice= 4\r\nbackground= 2\r\nquantity=3\r\nmessagetext=Grüße €\r\n' |
  iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$SETTINGS"

start_vexlar /c
check "the options dialog opens" wait_for 20 dialog_shown
written=$(md5sum <"$SETTINGS")
dialog_key Return
check "Enter writes the settings file" wait_for 10 bash -c "[ \"\$(md5sum <'$SETTINGS')\" != '$written' ]"
check "and ends the program" wait_for 10 gone "$VEXLAR_PID"
check "the file is still UTF-16 with its mark" test "$(head -c 2 "$SETTINGS" | od -An -tx1 | tr -d ' ')" = fffe
check "the choices read from it are written back, the user's lines kept, CR LF" \
  diff <(tail -c +3 "$SETTINGS" | iconv -f UTF-16LE -t UTF-8) <(printf '%s\r\n' \
  '; Notizen: Grüße' '[Vexlar]' 'picchoice= 4' 'background= 2' 'quantity=3' \
  'messagetext=Grüße €' 'synchronize=0' 'trailing=0' 'speed=70' 'centered=0' 'musicchoice= 0' 'message=0')
check "nothing was printed" test ! -s "$E2E_TMP/out.txt"
finish
