#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The packed presetup.exe under Wine, on Wine's desktop on the X server of
# the test run (scripts/test-windows starts one with the Wine prefix, as the
# prefix's desktop lives on the display it first met):
#   presetup_under_wine.sh PRESETUP_EXE STOWIX_EXE SETUP_PROGRAM_EXE LINUX_BIN_DIR SOURCE_DIR SHOTS_DIR
# The demo installer is packed with the Linux tool and with stowix.exe (the
# two files must be the same), its setup program being a small Windows
# program that reports what it finds beside it. Then:
#   1. the window as first shown (layout.png), Enter presses OK, the full
#      progress strip during the pause (strip.png); the setup program runs
#      from the temporary folder with its files, the temporary files are gone
#      afterwards, and the exit status is 0;
#   2. "c", the Cancel button's mnemonic, ends without running the setup;
#   3. the close box ends it the same way;
#   4. once more without the pause, timed, for the comparison with Linux;
#   5. to 7. unattended runs, the options, a damaged seal;
#   8. an installer with a licence: Decline, Accept, --yes with and without
#      --accept.
# Prints what it checks; exits 77 when a tool it needs is missing.
set -euo pipefail
stub=$1 tool=$2 setup=$3 host=$4 src=$5 shots=$6
skip() { echo "skipped: $*"; exit 77; }
[ -x "$host/stowix" ] || skip "no Linux stowix in '$host'"
[ -n "${DISPLAY:-}" ] || skip "no X server (run through scripts/test-windows)"
for t in xdotool import convert; do command -v "$t" >/dev/null || skip "$t is not installed"; done
wine() { "$src/scripts/wine-run" "$@"; }
work=$(mktemp -d)
mkdir -p "$shots"
cleanup() {
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
check() {
  local what=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then echo "ok   $what: $got"; else echo "FAIL $what: got '$got', want '$want'"; fail=1; fi
}

# The installer, packed on Linux and on "Windows".
demo="$src/examples/demo-installer"
mkdir "$work/payload"
cp "$setup" "$work/payload/oxa_s32.exe"
cp "$demo/payload/oxa.txt" "$demo/payload/setup.inf" "$work/payload/"
(cd "$work/payload" && "$host/stowix" create -m lzh "$work/payload.arc" oxa_s32.exe oxa.txt setup.inf >/dev/null)
pack_args=(--archive "$work/payload.arc" --data "$demo/quotes.txt" --stub "$stub" --config "$demo/texts.conf")
"$host/stowix" pack -o "$work/setup-linux.exe" "${pack_args[@]}" >/dev/null
wine "$tool" pack -o "$work/setup.exe" "${pack_args[@]}" >/dev/null
check "packed alike by both tools" "$(cmp -s "$work/setup.exe" "$work/setup-linux.exe" && echo same || echo different)" same

shot() { import -window root "$1"; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# The window is centred on Wine's 800 x 600 desktop: client (0,0) is at
# (240,263) on the screen (a 3-pixel frame, the title bar above).
cx() { echo $((240 + $1)); }
cy() { echo $((263 + $1)); }
client_pixel() { pixel "$1" "$(cx "$2")" "$(cy "$3")"; }
# Screenshots into $1 until client pixel ($2,$3) is $4, for at most 10 s.
shot_until() {
  for _ in $(seq 50); do
    shot "$1"
    [ "$(client_pixel "$1" "$2" "$3")" = "$4" ] && return 0
    sleep 0.2
  done
}
window() { for _ in $(seq 100); do w=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true); [ -n "$w" ] && { echo "$w"; return; }; sleep 0.1; done; }

user_temp="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
report="$work/report.txt"
export STOWIX_SETUP_REPORT="Z:${report//\//\\}"
# Waits for the program, which must end within 30 s; its exit status goes
# to $status.
ended() {
  local pid=$1
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    shot "$shots/did-not-end.png"
    kill -KILL "$pid" 2>/dev/null || true
    echo "FAIL the program did not end" >&2
    fail=1
  fi
  status=0
  wait "$pid" || status=$?
}
leftovers() { (cd "$user_temp" 2>/dev/null && ls -d oxa.dat zdata1.dsk oxa_s32.exe oxa.txt setup.inf presetup.* 2>/dev/null) | tr '\n' ' '; }
title="stowix demo setup"

# 1. OK.
rm -f "$report"
wine "$work/setup.exe" >"$work/run1.log" 2>&1 & pid=$!
w=$(window "$title")
check "window" "$( [ -n "$w" ] && echo shown || echo missing)" shown
if [ -z "$w" ]; then shot "$shots/layout.png"; kill -KILL "$pid"; exit 1; fi
shot_until "$shots/layout.png" 24 6 "srgb(0,0,128)"
check "picture" "$(client_pixel "$shots/layout.png" 24 6)" "srgb(0,0,128)"
check "white client area" "$(client_pixel "$shots/layout.png" 200 62)" "srgb(255,255,255)"
check "gauge frame" "$(client_pixel "$shots/layout.png" 67 49)" "srgb(0,0,0)"
check "empty gauge" "$(client_pixel "$shots/layout.png" 100 53)" "srgb(255,255,255)"
# Escape does nothing: were it Cancel, the Enter after it would find no
# window and the setup program would not run.
xdotool key Escape
xdotool key Return
# During the pause of two seconds the strip is full.
strip=""
for _ in $(seq 40); do
  shot "$shots/strip.png"
  strip=$(client_pixel "$shots/strip.png" 100 52)
  [ "$strip" != "srgb(255,255,255)" ] && [ "$(client_pixel "$shots/strip.png" 300 52)" = "$strip" ] && break
  sleep 0.1
done
check "strip colour over its length" "$(client_pixel "$shots/strip.png" 300 52)" "$strip"
check "strip outline" "$(client_pixel "$shots/strip.png" 23 52)" "srgb(0,0,0)"
check "gauge tail beside the strip" "$(client_pixel "$shots/strip.png" 305 53)" "srgb(255,255,255)"
ended "$pid"
check "exit status after the setup program" "$status" 0
check "setup program ran" "$( [ -f "$report" ] && echo yes || echo no)" yes
if [ -f "$report" ]; then
  tr -d '\r' < "$report" | sed 's/^/     report: /'
  # ... in a private folder of its own inside the temporary folder.
  check "it ran from a private folder" "$(tr -d '\r' < "$report" | sed -n 's/^program .*\\Temp\\presetup\.[a-z0-9]*\\\(oxa_s32.exe\)$/\1/p')" oxa_s32.exe
  for f in oxa.txt setup.inf zdata1.dsk oxa.dat; do
    check "$f beside it" "$(tr -d '\r' < "$report" | awk -v f="$f" '$1 == "file" && $2 == f { print ($3 > 0 ? "there" : "missing") }')" there
  done
fi
check "temporary files left" "$(leftovers)" ""

# 2. The Cancel button's mnemonic.
rm -f "$report"
wine "$work/setup.exe" >>"$work/runs.log" 2>&1 & pid=$!
window "$title" >/dev/null
shot_until "$work/shown.png" 24 6 "srgb(0,0,128)"
xdotool key c
ended "$pid"
check "exit status after Cancel" "$status" 3
check "setup program ran after Cancel" "$( [ -f "$report" ] && echo yes || echo no)" no
check "temporary files left after Cancel" "$(leftovers)" ""

# 3. The close box, at the right end of the title bar.
rm -f "$report"
wine "$work/setup.exe" >>"$work/runs.log" 2>&1 & pid=$!
window "$title" >/dev/null
shot_until "$work/shown.png" 24 6 "srgb(0,0,128)"
xdotool mousemove "$(cx 309)" "$(cy -12)" click 1
ended "$pid"
check "exit status after the close box" "$status" 3
check "setup program ran after the close box" "$( [ -f "$report" ] && echo yes || echo no)" no
check "temporary files left after the close box" "$(leftovers)" ""

# 4. Timed without the pause: from Enter to the end of the program.
rm -f "$report"
STOWIX_NO_PAUSE=1 wine "$work/setup.exe" >>"$work/runs.log" 2>&1 & pid=$!
window "$title" >/dev/null
shot_until "$work/shown.png" 24 6 "srgb(0,0,128)"
t0=$(date +%s%N)
xdotool key Return
ended "$pid"
t1=$(date +%s%N)
echo "time from OK to the end: $(( (t1 - t0) / 1000000 )) ms"
check "setup program ran in the timed run" "$( [ -f "$report" ] && echo yes || echo no)" yes

# 5. Unattended, with arguments for the setup program: each arrives as the
#    one word it was, and the setup program's exit status is the stub's.
rm -f "$report"
STOWIX_SETUP_EXIT=7 wine "$work/setup.exe" --yes -- "two words" 'say "hi"' 'C:\dir\' '' 'back\slash' >>"$work/runs.log" 2>&1 &
pid=$!
ended "$pid"
check "exit status of the unattended run" "$status" 7
check "arguments as given" "$(tr -d '\r' < "$report" 2>/dev/null | sed -n 's/^arg //p' | tr '\n' '|')" '[two words]|[say "hi"]|[C:\dir\]|[]|[back\slash]|'
check "temporary files left after the unattended run" "$(leftovers)" ""

# 5b. --tmpdir as Windows writes it, with a "\" at its end: the private
#     folder is made inside it and goes again; one that is not there is a
#     usage error.
mkdir -p "$work/mytemp"
rm -f "$report"
wine "$work/setup.exe" --yes --tmpdir "Z:${work//\//\\}\\mytemp\\" >>"$work/runs.log" 2>&1 &
pid=$!
ended "$pid"
check "exit status with --tmpdir" "$status" 0
check "it ran from a private folder in --tmpdir" "$(tr -d '\r' < "$report" 2>/dev/null | sed -n 's/^program .*\\mytemp\\presetup\.[a-z0-9]*\\\(oxa_s32.exe\)$/\1/p')" oxa_s32.exe
check "--tmpdir left as it was" "$(ls -A "$work/mytemp")" ""
status=0; wine "$work/setup.exe" --yes --tmpdir 'Z:\no\such\dir\' > "$work/notmp.txt" 2>&1 || status=$?
check "a --tmpdir that is not there" "$status $(tr -d '\r' < "$work/notmp.txt" | grep -c 'no such directory')" "2 1"

# 6. The options print where the caller reads them.
version=$("$host/stowix" --version | cut -d' ' -f2)
check "--version" "$(wine "$work/setup.exe" --version 2>&1 | tr -d '\r' | sed 's/ (commit [^)]*)$//')" "setup.exe (stowix) $version"
check "the version marker stowix info reads" "$("$host/stowix" info "$work/setup.exe" | sed -n 's/^stub: *//p')" "presetup.exe $version"
status=0; wine "$work/setup.exe" --list > "$work/list.txt" 2>&1 || status=$?
check "--list" "$status $(tr -d '\r' < "$work/list.txt" | grep -c 'oxa_s32.exe')" "0 1"
status=0; wine "$work/setup.exe" --check > "$work/check.txt" 2>&1 || status=$?
check "--check of the sealed installer" "$status" 0

# 7. The seal: a byte changed in the archive and nothing is expanded or
#    started, whatever the way in.
cp "$work/setup.exe" "$work/damaged.exe"
printf 'X' | dd of="$work/damaged.exe" bs=1 seek=$(( $(stat -c %s "$stub") + 2000 )) conv=notrunc status=none
status=0; wine "$work/damaged.exe" --check > "$work/check.txt" 2>&1 || status=$?
check "--check of a damaged installer fails" "$( [ "$status" -ne 0 ] && echo failed || echo passed)" failed
rm -f "$report"
status=0; wine "$work/damaged.exe" --yes > "$work/damaged.txt" 2>&1 || status=$?
check "a damaged installer starts nothing" "$( [ -f "$report" ] && echo started || echo nothing) $status" "nothing 1"
check "temporary files left after the damaged one" "$(leftovers)" ""

# 8. A licence (pack --license): its own dialog before the window, the text
#    in a read-only field; Escape declines (the cancel status, nothing run),
#    Enter presses Accept and the window follows; --yes needs --accept.
printf 'The licence of the demo.\nIt says caf\xc3\xa9 \xe2\x82\xac and \033[31mnothing\033[0m else.\n' > "$work/licence.txt"
"$host/stowix" pack -o "$work/licensed.exe" "${pack_args[@]}" --license "$work/licence.txt" >/dev/null
rm -f "$report"
wine "$work/licensed.exe" >>"$work/runs.log" 2>&1 & pid=$!
w=$(window "$title - Licence")
check "licence dialog" "$( [ -n "$w" ] && echo shown || echo missing)" shown
sleep 1
shot "$shots/licence.png"
check "main window before the licence is answered" "$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)" ""
xdotool key Escape
ended "$pid"
check "exit status after Decline" "$status" 3
check "setup program ran after Decline" "$( [ -f "$report" ] && echo yes || echo no)" no
check "temporary files left after Decline" "$(leftovers)" ""
STOWIX_NO_PAUSE=1 wine "$work/licensed.exe" >>"$work/runs.log" 2>&1 & pid=$!
window "$title - Licence" >/dev/null
sleep 1
xdotool key Return
w=$(window "$title")
check "window after Accept" "$( [ -n "$w" ] && echo shown || echo missing)" shown
shot_until "$work/shown.png" 24 6 "srgb(0,0,128)"
xdotool key Return
ended "$pid"
check "exit status after Accept and OK" "$status" 0
check "setup program ran after Accept" "$( [ -f "$report" ] && echo yes || echo no)" yes
rm -f "$report"
status=0; wine "$work/licensed.exe" --yes > "$work/refused.txt" 2>&1 || status=$?
check "--yes without --accept" "$status $(tr -d '\r' < "$work/refused.txt" | grep -c 'add --accept')" "2 1"
check "setup program ran without --accept" "$( [ -f "$report" ] && echo yes || echo no)" no
status=0; wine "$work/licensed.exe" --yes --accept >>"$work/runs.log" 2>&1 || status=$?
check "--yes --accept" "$status $( [ -f "$report" ] && echo ran || echo not-run)" "0 ran"
check "temporary files left after the licensed runs" "$(leftovers)" ""
exit $fail
