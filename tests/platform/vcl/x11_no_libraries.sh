#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The dialog program on machines that lack X libraries, as roots of their
# own: the program and the libraries it needs, and nothing else (and /proc). The X
# server is a private Xvfb, reached from inside the root through its
# abstract socket.
#   x11_no_libraries.sh DIALOG OUTDIR
# 1. no libX11 at all: the terminal dialog, although DISPLAY names a server
#    that answers;
# 2. libX11 but no libXft: the window, with the server's core fonts
#    (OUTDIR/core-root.png).
# Prints each run's events and a few facts of the screenshot.
set -euo pipefail
dialog=$1
out=$2
mkdir -p "$out"

# Copies each file with the libraries it needs (as ldd finds them) into root.
with_libraries() {
  local root=$1; shift
  local f files=("$@")
  for f in "$@"; do files+=($(ldd "$f" | grep -o '/[^ ]*')); done
  for f in $(printf '%s\n' "${files[@]}" | sort -u); do
    mkdir -p "$root$(dirname "$f")"
    cp -L "$f" "$root$f"
  done
}

# Runs a program inside a root, with /proc mounted there in a private mount
# namespace (the sanitizers of a test build read it).
in_root() {
  local root=$1; shift
  mkdir -p "$root/proc"
  unshare -m sh -c 'root=$1; shift; mount -t proc proc "$root/proc" && exec chroot "$root" "$@"' sh "$root" "$@"
}

# -noreset: the server would reset whenever its last client leaves (each
# xdotool or xwd run), refusing a dialog that connects just then.
exec 3< <(Xvfb -displayfd 4 -screen 0 800x600x24 -nolisten tcp -noreset 4>&1 >/dev/null 2>&1 & echo "pid $!")
read -r _ xvfb <&3
read -r -t 20 n <&3 || { echo "Xvfb did not start" >&2; exit 1; }
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=":$n"

bare=$out/bare
with_libraries "$bare" "$dialog"
echo "bare-has-x11 $(find "$bare" -name 'libX11*' | wc -l)"
status=0
printf 'c' | in_root "$bare" "$dialog" >"$out/bare.out" 2>"$out/bare.events" || status=$?
echo "bare exit $status"
sed 's/^/bare /' "$out/bare.events"
grep -q "Can_cel" "$out/bare.out" && echo "bare terminal-dialog"

x11=$(ldconfig -p | awk '/libX11\.so\.6 /{print $NF; exit}')
plain=$out/plain
with_libraries "$plain" "$dialog" "$x11"
echo "plain-has-xft $(find "$plain" -name 'libXft*' | wc -l)"
in_root "$plain" "$dialog" 2>"$out/plain.events" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
w=""
# Limits of 30 s: the test shares the machine with whole builds.
for _ in $(seq 300); do
  w=$(xdotool search --onlyvisible --name '^PreSetup' 2>/dev/null | head -n 1 || true)
  [ -n "$w" ] && break
  sleep 0.1
done
# Once the picture and the label's text show, the window has painted.
for _ in $(seq 300); do
  xwd -root -silent | convert xwd:- "png:$out/core-root.png"
  convert "$out/core-root.png" -crop 245x38+306+262 +repage "$out/core-root-label.png"
  [ "$(convert "$out/core-root.png" -format "%[pixel:p{243,257}]" info:)" = "srgb(0,0,160)" ] &&
    [ "$(convert "$out/core-root-label.png" -unique-colors -format "%w" info:)" -gt 1 ] && break
  sleep 0.1
done
echo "plain-label-colours $(convert "$out/core-root-label.png" -unique-colors -format "%w" info:)"
echo "plain-label-ink $(convert "$out/core-root-label.png" -colorspace gray -format "%[fx:minima]" info:)"
[ -n "$w" ] && xdotool windowfocus --sync "$w" >/dev/null 2>&1 || true
xdotool key --clearmodifiers c
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
status=0; wait "$pid" || status=$?
echo "plain exit $status"
sed 's/^/plain /' "$out/plain.events"
