#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# presetup-con.exe, the console stub, under Wine as scripts and CI use it:
#   console_stub_under_wine.sh PRESETUP_CON_EXE STOWIX_EXE SETUP_PROGRAM_EXE LINUX_BIN_DIR SOURCE_DIR
# 1. stowix.exe packs it by its bare name (found beside stowix.exe), the
#    same bytes as the Linux tool's;
# 2. "cmd /c" of a line as typed at a prompt runs it to the setup program,
#    whose status (7) is cmd's %ERRORLEVEL%, and the arguments arrive;
# 3. its output comes before what the line prints after it;
# 4. an installer packed with --elevate runs the same (Wine runs every
#    program as an administrator, so no consent is asked);
# 5. without --yes it shows the dialog, and Enter runs the setup program.
# Exits 77 when a tool it needs is missing.
set -euo pipefail
stub=$1 tool=$2 setup=$3 host=$4 src=$5
skip() { echo "skipped: $*"; exit 77; }
[ -x "$host/stowix" ] || skip "no Linux stowix in '$host'"
wine() { "$src/scripts/wine-run" "$@"; }
work=$(mktemp -d)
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

demo="$src/examples/demo-installer"
mkdir "$work/payload"
cp "$setup" "$work/payload/oxa_s32.exe"
cp "$demo/payload/oxa.txt" "$work/payload/"
(cd "$work/payload" && "$host/stowix" create -m lzh "$work/payload.arc" oxa_s32.exe oxa.txt >/dev/null)
pack_args=(--archive "$work/payload.arc" --data "$demo/quotes.txt" --config "$demo/texts.conf")
"$host/stowix" pack -o "$work/setup-linux.exe" "${pack_args[@]}" --stub "$stub"
# 1. The bare name, as a Windows user gives it: beside stowix.exe.
cp "$tool" "$work/stowix.exe"
cp "$stub" "$work/presetup-con.exe"
(cd "$work" && wine stowix.exe pack -o setup.exe "${pack_args[@]}" --stub presetup-con.exe)
check "stowix.exe packs --stub presetup-con.exe alike" "$(cmp -s "$work/setup.exe" "$work/setup-linux.exe" && echo same || echo different)" same
"$host/stowix" pack -o "$work/elevated.exe" "${pack_args[@]}" --stub "$stub" --elevate

report="$work/report.txt"
export STOWIX_SETUP_REPORT="Z:${report//\//\\}"
export STOWIX_SETUP_EXIT=7
cd "$work"
# 2. cmd runs the line and waits; the status comes through as %ERRORLEVEL%
# (read when the line has run, with delayed expansion) and as cmd's own.
status=0
out=$(wine cmd /v:on /c setup.exe --yes -- "two words" '&' echo 'errorlevel=!ERRORLEVEL!' 2>&1) || status=$?
check "cmd's %ERRORLEVEL% after the line" "$(printf '%s\n' "$out" | tr -d '\r' | sed -n 's/^errorlevel=//p')" 7
check "cmd's exit status" "$status" 7
check "the setup program got its argument" "$(tr -d '\r' < "$report" 2>/dev/null | sed -n 's/^arg \[\(.*\)\]$/\1/p')" "two words"
status=0
wine cmd /c setup.exe --yes >/dev/null 2>&1 || status=$?
check "cmd /c setup.exe --yes" "$status" 7
# 3. Output in order: the listing, then the echo behind it.
out=$(wine cmd /c setup.exe --list '&' echo after-the-list 2>&1 | tr -d '\r')
check "the listing comes first" "$(printf '%s\n' "$out" | grep -n 'oxa_s32.exe' | head -n 1 | cut -d: -f1)" 2
check "the line's echo comes last" "$(printf '%s\n' "$out" | tail -n 1)" after-the-list
# 4. The elevated installer.
rm -f "$report"
status=0
wine cmd /c elevated.exe --yes >/dev/null 2>&1 || status=$?
check "an installer packed with --elevate" "$status" 7
check "its setup program ran" "$([ -f "$report" ] && echo yes || echo no)" yes

# 5. The dialog of a console program.
if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then
  rm -f "$report"
  # Started without the shell function, so that $! is the program itself
  # and a kill reaches it (a dialog left open keeps Wine's desktop, its
  # server and the test run's pipes alive).
  "$src/scripts/wine-run" setup.exe >/dev/null 2>&1 & pid=$!
  w=""
  for _ in $(seq 100); do w=$(xdotool search --name '^stowix demo setup$' 2>/dev/null | head -n 1 || true); [ -n "$w" ] && break; sleep 0.1; done
  check "the dialog" "$([ -n "$w" ] && echo shown || echo missing)" shown
  # Enter once the window has drawn itself and has the focus (the keys go
  # to the focused window of Wine's desktop).
  sleep 1.5
  xdotool key Return
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  status=0
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; status=timeout; else wait "$pid" || status=$?; fi
  pid=""
  check "after Enter in the dialog" "$status" 7
  check "its setup program ran" "$([ -f "$report" ] && echo yes || echo no)" yes
else
  echo "no X server or no xdotool: the dialog is not tried"
fi
exit $fail
