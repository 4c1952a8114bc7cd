#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The dialog of a per-monitor DPI aware presetup.exe at 96 and at 144 dpi
# (Wine's LogPixels): the client area is the form's 319 x 92 pixels scaled
# to the screen, measured on screenshots as the widest and tallest runs of
# the white client background (STOWIX_DPI_SHOTS=DIR keeps them).
#   dpi_under_wine.sh PRESETUP_EXE LINUX_BIN_DIR SOURCE_DIR
# Exits 77 when a tool it needs is missing.
set -euo pipefail
stub=$1 host=$2 src=$3
skip() { echo "skipped: $*"; exit 77; }
[ -x "$host/stowix" ] || skip "no Linux stowix in '$host'"
[ -n "${DISPLAY:-}" ] || skip "no X server (run through scripts/test-windows)"
for t in xdotool import convert; do command -v "$t" >/dev/null || skip "$t is not installed"; done
wine() { "$src/scripts/wine-run" "$@"; }
work=$(mktemp -d)
set_dpi() { wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
cleanup() {
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null || true
  set_dpi 96 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
check() {
  local what=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then echo "ok   $what: $got"; else echo "FAIL $what: got '$got', want '$want'"; fail=1; fi
}
demo="$src/examples/demo-installer"
printf 'never started\n' > "$work/oxa_s32.exe"
(cd "$work" && "$host/stowix" create "$work/p.arc" oxa_s32.exe >/dev/null)
"$host/stowix" pack -o "$work/setup.exe" --archive "$work/p.arc" --data "$demo/quotes.txt" --stub "$stub" \
  --config "$demo/texts.conf"

# The widest horizontal and the tallest vertical run of white pixels.
runs() {
  convert "$1" -colorspace gray -depth 8 pgm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
w, h = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
def longest(line):
    best = run = 0
    for p in line:
        run = run + 1 if p == 255 else 0
        best = max(best, run)
    return best
wide = max(longest(pixels[y * w:(y + 1) * w]) for y in range(h))
tall = max(longest(pixels[x::w]) for x in range(w))
print(wide, tall)'
}

declare -A measured
for dpi in 96 144; do
  set_dpi "$dpi"
  # Started without the shell function, so that $! is the program itself
  # and a kill reaches it (a dialog left open keeps Wine's desktop, its
  # server and the test run's pipes alive).
  "$src/scripts/wine-run" "$work/setup.exe" >/dev/null 2>&1 & pid=$!
  w=""
  for _ in $(seq 100); do w=$(xdotool search --name '^stowix demo setup$' 2>/dev/null | head -n 1 || true); [ -n "$w" ] && break; sleep 0.1; done
  check "window at $dpi dpi" "$([ -n "$w" ] && echo shown || echo missing)" shown
  sleep 1.5
  import -window root "$work/dpi-$dpi.png"
  [ -n "${STOWIX_DPI_SHOTS:-}" ] && cp "$work/dpi-$dpi.png" "$STOWIX_DPI_SHOTS/"
  measured[$dpi]=$(runs "$work/dpi-$dpi.png")
  echo "     white runs at $dpi dpi: ${measured[$dpi]}"
  # Cancel ("c", its mnemonic) ends it; a kill only if it does not.
  xdotool key c
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
done
# The white runs hold the client area and the frame's light edges, which
# Wine draws 3 pixels wide across and scales itself: the width grows by the
# client's 319 * (144 - 96) / 96 = 160 pixels (one either way for
# rounding), the height by half, frame included.
read -r w96 h96 <<<"${measured[96]}"
read -r w144 h144 <<<"${measured[144]}"
grown=$((w144 - w96))
check "the client grows by half its width" "$([ "$grown" -ge 159 ] && [ "$grown" -le 161 ] && echo 160 || echo "$grown")" 160
check "the window grows by half its height" "$([ $((h144 * 100)) -ge $((h96 * 145)) ] && [ $((h144 * 100)) -le $((h96 * 155)) ] && echo yes || echo "$h96 -> $h144")" yes
exit $fail
