#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# Drives the dialog program's x11 window on a private Xvfb server.
#   x11_dialog.sh DIALOG OUTDIR [CLOSER]
# (CLOSER: a program that sends a window the close box's message.)
# Writes OUTDIR/dialog.png (the window as first shown), OUTDIR/box.png
# (the run's message box over the drawn strip) and OUTDIR/after.png (once
# the box has gone), and prints what happened:
# the program's events, its exit status and a few screen pixels.
set -euo pipefail
dialog=$1
out=$2
closer=${3:-}
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
# Under ASan builds: fontconfig's caches (reached through Xft's fonts) are
# never freed; see the file.
export LSAN_OPTIONS="suppressions=$here/lsan-x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Xvfb picks a free display itself and writes its number to the pipe.
# -noreset: the server would reset whenever its last client leaves (each
# xdotool or xwd run), refusing a dialog that connects just then.
exec 3< <(Xvfb -displayfd 4 -screen 0 800x600x24 -nolisten tcp -noreset 4>&1 >/dev/null 2>&1 & echo "pid $!")
read -r _ xvfb <&3
read -r -t 20 n <&3 || { echo "Xvfb did not start" >&2; exit 1; }
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$n"

# png24: always RGB, so that a screen of greys reads as srgb() too.
shot() { xwd -root -silent | convert xwd:- "png24:$1"; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# Takes screenshots into $1 until pixel ($2,$3) is $4 or 30 seconds passed,
# so a slow machine gets the time it needs to paint.
shot_until() {
  for _ in $(seq 300); do
    shot "$1"
    [ "$(pixel "$1" "$2" "$3")" = "$4" ] && return 0
    sleep 0.1
  done
}
# The dialog's picture (its top left pixel) shows once the window has
# painted and takes keys.
painted() { shot_until "$out/$1.png" 243 257 "srgb(0,0,160)"; }
window() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
key() {
  xdotool windowfocus --sync "$1" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers "$2"
}

# 1. Escape does nothing, Enter presses OK, the run draws its strip and shows
#    the exclamation box, Enter answers it.
"$dialog" --box "Setup failed!" --steps 20 --step-ms 5 --after-ms 8000 2>"$out/run1.events" &
pid=$!; pids+=("$pid")
w=$(window '^PreSetup')
shot_until "$out/dialog.png" 243 257 "srgb(0,0,160)"
echo "title $(xdotool getwindowname "$w")"
echo "icon $(xprop -id "$w" _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | head -n 1)"
# The window is centred on the 800 x 600 screen: client (0,0) is (240,254).
echo "picture $(pixel "$out/dialog.png" 243 257) $(pixel "$out/dialog.png" 305 257) $(pixel "$out/dialog.png" 306 257)"
# Keys reach the window in the order sent, so Return comes after Escape.
key "$w" Escape
key "$w" Return
b=$(window '^Setup$')
shot_until "$out/box.png" 270 306 "srgb(0,0,128)"
echo "box-title $(xdotool getwindowname "$b")"
echo "strip $(pixel "$out/box.png" 270 306)"
echo "gauge-tail $(pixel "$out/box.png" 545 307)"
key "$b" Return
# Where the box was, the repaint brings back the gauge: the strip was not kept.
shot_until "$out/after.png" 400 306 "srgb(255,255,255)"
echo "uncovered $(pixel "$out/after.png" 400 306)"
echo "outside $(pixel "$out/after.png" 270 306)"
# The strip's rectangles (empty 23,45-304,60, then 24,45-303,60), right and
# bottom exclusive: client rows 44 and 60 untouched, 45 and 59 outline;
# column 24 outline, 25 filled. Client x 70 lies beside the picture and
# outside where the box was.
[ -n "$closer" ] && "$closer" "$w"  # no need to wait out the rest
echo "edges $(pixel "$out/after.png" 310 298) $(pixel "$out/after.png" 310 299) $(pixel "$out/after.png" 310 313) $(pixel "$out/after.png" 310 314) $(pixel "$out/after.png" 264 306) $(pixel "$out/after.png" 265 306)"
status=0; wait "$pid" || status=$?
echo "run1 exit $status"
sed 's/^/run1 /' "$out/run1.events"

# 2. The mnemonic letter of Cancel.
"$dialog" 2>"$out/run2.events" &
pid=$!; pids+=("$pid")
w=$(window '^PreSetup')
painted run2
key "$w" c
status=0; wait "$pid" || status=$?
echo "run2 exit $status"
sed 's/^/run2 /' "$out/run2.events"

# 4. and 5. OK's mnemonic letter, alone and with Alt, although OK also
#    answers Enter.
for run in "4 k" "5 alt+k"; do
  set -- $run
  "$dialog" 2>"$out/run$1.events" &
  pid=$!; pids+=("$pid")
  w=$(window '^PreSetup')
  painted "run$1"
  key "$w" "$2"
  # A key that presses nothing leaves the dialog open: end it after a while.
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  status=0; wait "$pid" || status=$?
  echo "run$1 exit $status"
  sed "s/^/run$1 /" "$out/run$1.events"
done

# 3. The close box: a close request to the form, which ends the program.
if [ -n "$closer" ]; then
  "$dialog" 2>"$out/run3.events" &
  pid=$!; pids+=("$pid")
  w=$(window '^PreSetup')
  painted run3
  "$closer" "$w"
  status=0; wait "$pid" || status=$?
  echo "run3 exit $status"
  sed 's/^/run3 /' "$out/run3.events"
fi

# 6. Tab moves the focus to Cancel; Enter then presses Cancel.
"$dialog" 2>"$out/run6.events" &
pid=$!; pids+=("$pid")
w=$(window '^PreSetup')
painted run6
key "$w" Tab
key "$w" Return
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
status=0; wait "$pid" || status=$?
echo "run6 exit $status"
sed 's/^/run6 /' "$out/run6.events"

# The client area below the label (rows 46 to 91: the strip, the gauge, the
# buttons) and right of it, from a screenshot of the dialog as first shown.
below() { convert "$1" -crop 319x46+240+300 +repage "$2"; }
beside() { convert "$1" -crop 8x46+551+254 +repage "$2"; }
label() { convert "$1" -crop 245x38+306+262 +repage "$2"; }
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
colours() { convert "$1" -unique-colors -format "%w" info:; }
quit_dialog() {
  key "$1" c
  for _ in $(seq 50); do kill -0 "$2" 2>/dev/null || break; sleep 0.1; done
  kill "$2" 2>/dev/null || true
  wait "$2" 2>/dev/null || true
}
below "$out/dialog.png" "$out/dialog-below.png"
beside "$out/dialog.png" "$out/dialog-beside.png"
label "$out/dialog.png" "$out/dialog-label.png"
# Anti-aliased text: shades of grey between black and white.
echo "xft-label-colours $(colours "$out/dialog-label.png")"

# 7. A message of 212 characters wraps inside the label and is cut at its
#    bottom: nothing of it below or beside the label.
long="This installer prepares the temporary files that the setup program needs, checks each of them against its checksum, and then starts the setup program, which asks where the application goes. Nothing is changed before."
"$dialog" --message "$long" 2>"$out/run7.events" &
pid=$!; pids+=("$pid")
w=$(window '^PreSetup')
painted long
below "$out/long.png" "$out/long-below.png"
beside "$out/long.png" "$out/long-beside.png"
label "$out/long.png" "$out/long-label.png"
echo "long-below $(differ "$out/dialog-below.png" "$out/long-below.png")"
echo "long-beside $(differ "$out/dialog-beside.png" "$out/long-beside.png")"
echo "long-label-differs $([ "$(differ "$out/dialog-label.png" "$out/long-label.png")" != 0 ] && echo yes || echo no)"
quit_dialog "$w" "$pid"

# 8. Without a font that fontconfig knows, the texts come in the server's
#    core fonts: only black on white, no shades; the Windows-1252
#    characters outside ISO 8859-1 as look-alikes.
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' > "$out/no-fonts.conf"
FONTCONFIG_FILE="$out/no-fonts.conf" "$dialog" --message $'Price \x80 5 \x96 \x93quoted\x94 \x85 caf\xe9' 2>"$out/run8.events" &
pid=$!; pids+=("$pid")
w=$(window '^PreSetup')
painted core
label "$out/core.png" "$out/core-label.png"
echo "core-label-colours $(colours "$out/core-label.png")"
echo "core-label-ink $(convert "$out/core-label.png" -colorspace gray -format "%[fx:minima]" info:)"
quit_dialog "$w" "$pid"
sed 's/^/run8 /' "$out/run8.events"

# 9. and 10. The licence in its own window (480 x 360, centred: client (0,0)
#    is (160,120)) before the dialog: a white field with the text, a scroll
#    bar whose thumb Page Down moves; Tab then Enter presses Decline, the
#    letter a Accept (and then the dialog shows).
for i in $(seq 40); do
  printf 'Paragraph %d. Permission is granted to use this software. \033[31mred\033[0m caf\xc3\xa9 \xe2\x82\xac.\n' "$i"
done > "$out/licence.txt"
"$dialog" --licence "$out/licence.txt" 2>"$out/run9.events" &
pid=$!; pids+=("$pid")
w=$(window 'Licence$')
# The field's right edge, left of the bar, is white; the thumb starts at
# the bar's top (client 450,31).
shot_until "$out/licence.png" 608 320 "srgb(255,255,255)"
echo "licence-title $(xdotool getwindowname "$w")"
echo "licence-field $(pixel "$out/licence.png" 608 320)"
echo "licence-thumb $(pixel "$out/licence.png" 618 160)"
key "$w" Next
shot_until "$out/licence-paged.png" 618 160 "srgb(223,223,223)"
echo "licence-paged $(pixel "$out/licence-paged.png" 618 160)"
key "$w" Tab
key "$w" Return
status=0; wait "$pid" || status=$?
echo "run9 exit $status"
sed 's/^/run9 /' "$out/run9.events"

"$dialog" --licence "$out/licence.txt" 2>"$out/run10.events" &
pid=$!; pids+=("$pid")
w=$(window 'Licence$')
shot_until "$out/licence10.png" 608 320 "srgb(255,255,255)"
key "$w" a
w=$(window '^PreSetup \S* caf')
painted run10
quit_dialog "$w" "$pid"
sed 's/^/run10 /' "$out/run10.events"
