#!/usr/bin/env bash
# Settings survive crashes. A writer that keeps saving keys through the
# program's own settings store is killed outright at random moments, again
# and again: afterwards the file always reads, every key holds either the
# value it had before or one this writer saved (never less, never anything
# else), the keys were saved in order, and at most one stray temporary file
# lies beside the file. Then a full disk: a write that cannot finish leaves
# the old file whole and says "Error Saving To INI File.".
#
# CRASH_TRIALS sets the number of kills (200 by default).
source "$(dirname "$0")/lib.sh" "$1"
BUILD=${VEXLAR_BUILD_DIR:-$(dirname "$VEXLAR")}
WRITER=$BUILD/tests/settings_writer
[ -x "$WRITER" ] || { echo "the writer is missing: build the settings_writer target"; exit 1; }
TRIALS=${CRASH_TRIALS:-200}
KEYS=10
DIR=$XDG_CONFIG_HOME/vexlar
INI=$DIR/Orvane.ini

# values: the keys' values in order, "_" for a missing key, straight from
# the file (the settings section is the only one there).
values() {
  { [ -f "$INI" ] && tr -d '\r' <"$INI"; } | awk -v n="$KEYS" '
    /^key_[0-9]+=/ { k = substr($0, 5, index($0, "=") - 5) + 0
                     if (!(k in v)) v[k] = substr($0, index($0, "=") + 1) }
    END { for (i = 0; i < n; i++) printf "%s ", (i in v ? (v[i] == "" ? "<empty>" : v[i]) : "_") }'
}

# judge BEFORE AFTER: every key either kept its value or holds a round this
# writer wrote (at least FIRST), and the rounds do not rise along the keys.
judge() {
  awk -v before="$1" -v after="$2" -v first="$3" 'BEGIN {
    n = split(before, b, " "); split(after, a, " ")
    for (i = 1; i <= n; i++) {
      if (a[i] !~ /^[0-9]+$/ && !(a[i] == "_" && b[i] == "_")) { print "key " i - 1 " reads " a[i]; exit 1 }
      if (a[i] != b[i] && a[i] + 0 < first) { print "key " i - 1 ": " b[i] " became " a[i]; exit 1 }
      if (i > 1 && a[i] != "_" && a[i] + 0 > a[i - 1] + 0) { print "out of order: " after; exit 1 }
    }
  }'
}

strays() { find "$DIR" -mindepth 1 ! -name Orvane.ini | wc -l; }

failures=0 most_strays=0 mid_write=0
for ((trial = 1; trial <= TRIALS; trial++)); do
  before=$(values)
  first=$(( $(awk '{print $1 + 0}' <<<"$before") + 1 ))
  # A kill somewhere between 30 and 300 ms after the start: before the first
  # write (starting takes some tens of milliseconds), in the middle of one,
  # or some rounds on.
  # (The shell's own word on the kill is not wanted.)
  { timeout -s KILL "0.$(printf '%03d' $((RANDOM % 271 + 30)))" "$WRITER" "$KEYS" \
    2>>"$E2E_TMP/out.txt"; } 2>/dev/null
  after=$(values)
  if ! verdict=$(judge "$before" "$after" "$first"); then
    echo "trial $trial: $verdict"
    failures=$((failures + 1))
  fi
  n=$(strays)
  [ "$n" -gt "$most_strays" ] && most_strays=$n
  [ "$n" -gt 0 ] && mid_write=$((mid_write + 1))
done
echo "$TRIALS kills: $mid_write left a temporary file; the last round reached was $(values | awk '{print $1}')"
check "after every kill the file reads and no key lost or invented a value" test "$failures" = 0
check "never more than one stray temporary file" test "$most_strays" -le 1
check "the writer got going" test "$(values | awk '{print $1 + 0}')" -gt 1
check "the writer printed nothing (no failed write)" test ! -s "$E2E_TMP/out.txt"

# A full disk: a file size limit makes every write past 8 KB fail (with
# EFBIG; SIGXFSZ ignored, as a program that handles its errors would).
cp "$INI" "$E2E_TMP/whole.ini"
big=$(head -c 20000 /dev/zero | tr '\0' x)
( ulimit -f 8; trap '' XFSZ; exec "$WRITER" "$KEYS" "$big" ) >"$E2E_TMP/full.txt" 2>&1
status=$?
check "a write to a full disk fails" test "$status" = 1
check "and says 'Error Saving To INI File.'" grep -q 'ScreenSaver Error: Error Saving To INI File.' \
  "$E2E_TMP/full.txt"
check "the old file stays whole" cmp -s "$INI" "$E2E_TMP/whole.ini"
check "no temporary file is left" test "$(strays)" = 0
( ulimit -f 8; trap '' XFSZ; exec "$WRITER" "$KEYS" small ) >"$E2E_TMP/full.txt" 2>&1
check "a write that fits still succeeds" test "$(values)" = "$(printf 'small %.0s' $(seq $KEYS))"
finish
