#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# in_debian11.sh SRC STOWIX STUB...: installers packed with each stub program
# run inside a Debian 11 root without any X library (scripts/debian11's
# "base" root: debootstrap --variant=minbase), in a chroot with /proc:
#   --yes runs the setup program with the arguments behind "--";
#   --check says the seal is intact;
#   DISPLAY set and no --yes: the terminal dialog, and Enter runs the setup
#   program (presetup uses the terminal when it cannot open a window);
#   without /proc the stub says so in one line and exits 1.
# presetup also runs in a second root with a desktop's X libraries (the
# list scripts/packages/bullseye/x11-desktop.txt): on this machine's Xvfb
# (reached from the root through its abstract socket) it shows its window,
# and Return on OK runs the setup program.
# Needs root (chroot and mounts); exits 77 (skipped) without it.
set -euo pipefail
src=${1:?usage: in_debian11.sh SRC STOWIX STUB...}
stowix=${2:?usage: in_debian11.sh SRC STOWIX STUB...}
shift 2
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the Debian 11 root needs root (chroot and mounts)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The setup program writes where it ran and what it was given.
mkdir "$work/payload"
cat > "$work/payload/oxa_s32.exe" <<'SETUP'
#!/bin/sh
echo "ran in $(pwd) with: $*" > "$1"
SETUP
echo "readme" > "$work/payload/oxa.txt"
(cd "$work/payload" && "$stowix" create -m lh5 "$work/payload.arc" oxa_s32.exe oxa.txt) >/dev/null
: > "$work/data.bin"
names=()
for stub in "$@"; do
  name=$(basename "$stub")
  "$stowix" pack -o "$work/setup-$name" --archive "$work/payload.arc" --data "$work/data.bin" --stub "$stub" \
    --text "title=Bullseye Setup" >/dev/null
  names+=("$name")
done

# Everything inside the root at once; the checks afterwards, outside.
cat > "$work/inside.sh" <<'INSIDE'
set -u
cd /mnt/work
for lib in /usr/lib/x86_64-linux-gnu/libX11.so.6 /usr/lib/x86_64-linux-gnu/libXft.so.2; do
  [ -e "$lib" ] && echo "the root has an X library: $lib" > x-library-found
done
for name in "$@"; do
  STOWIX_NO_PAUSE=1 ./setup-$name --yes -- /mnt/work/yes-$name > yes-$name.out 2>&1
  echo $? > yes-$name.status
  ./setup-$name --check > check-$name.out 2>&1
  echo $? > check-$name.status
  printf '\n' | STOWIX_NO_PAUSE=1 DISPLAY=:7 ./setup-$name -- /mnt/work/dialog-$name > dialog-$name.out 2>&1
  echo $? > dialog-$name.status
done
# No /proc: the namespace's own mount goes away for the last run.
umount /proc && { ./setup-$1 --check > noproc.out 2>&1; echo $? > noproc.status; }
INSIDE
"$src/scripts/debian11" run base "$work" sh /mnt/work/inside.sh "${names[@]}"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# presetup's window, in the root with X libraries.
window_in_x11_root() {
  local xvfb n w status
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { fail "presetup's window: no $tool on this machine"; return; }
  done
  exec 3< <(Xvfb -displayfd 4 -screen 0 800x600x24 -nolisten tcp -noreset 4>&1 >/dev/null 2>&1 & echo "pid $!")
  read -r _ xvfb <&3
  read -r -t 20 n <&3 || { fail "Xvfb did not start"; return; }
  "$src/scripts/debian11" run x11-desktop "$work" sh -c \
    'cd /mnt/work && STOWIX_NO_PAUSE=1 DISPLAY=$0 ./setup-presetup -- /mnt/work/window-presetup > window.out 2>&1;
     echo $? > window.status' ":$n" &
  local run=$!
  w=
  for _ in $(seq 300); do
    w=$(DISPLAY=":$n" xdotool search --onlyvisible --name '^Bullseye Setup' 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && break
    sleep 0.1
  done
  if [ -z "$w" ]; then
    fail "presetup showed no window in the root with X libraries: $(cat "$work/window.out" 2>/dev/null)"
  else
    DISPLAY=":$n" xdotool key --window "$w" Return 2>/dev/null || true
  fi
  for _ in $(seq 300); do [ -e "$work/window.status" ] && break; sleep 0.1; done
  kill "$run" 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  status=$(cat "$work/window.status" 2>/dev/null || echo none)
  [ "$status" = 0 ] || fail "presetup's window run: exit status $status: $(cat "$work/window.out" 2>/dev/null)"
  [ -e "$work/window-presetup" ] || fail "OK in presetup's window did not run the setup program"
  [ -n "$w" ] && [ -e "$work/window-presetup" ] && echo "presetup: the window showed in the root with X libraries and OK ran the setup program"
}
expect_status() { [ "$(cat "$work/$1.status" 2>/dev/null)" = "$2" ] || fail "$1: exit status $(cat "$work/$1.status" 2>/dev/null) (want $2): $(cat "$work/$1.out" 2>/dev/null)"; }
[ -e "$work/x-library-found" ] && fail "$(cat "$work/x-library-found")"
for name in "${names[@]}"; do
  expect_status yes-$name 0
  grep -q "^ran in /tmp/.* with: /mnt/work/yes-$name\$" "$work/yes-$name" 2>/dev/null ||
    fail "$name --yes did not run the setup program: $(cat "$work/yes-$name.out")"
  expect_status check-$name 0
  grep -q "intact" "$work/check-$name.out" || fail "$name --check does not say intact: $(cat "$work/check-$name.out")"
  expect_status dialog-$name 0
  grep -q "Bullseye Setup" "$work/dialog-$name.out" || fail "$name showed no terminal dialog: $(cat "$work/dialog-$name.out")"
  [ -e "$work/dialog-$name" ] || fail "$name: Enter in the terminal dialog did not run the setup program"
  echo "$name: --yes, --check and the terminal dialog ran in the Debian 11 root"
done
for name in "${names[@]}"; do
  [ "$name" = presetup ] && window_in_x11_root
done
expect_status noproc 1
lines=$(wc -l < "$work/noproc.out")
if [ "$lines" -ne 1 ] || ! grep -q "/proc is not mounted" "$work/noproc.out"; then
  fail "without /proc the stub said: $(cat "$work/noproc.out")"
fi
exit $failed
