#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The stub's folders on Windows, of any length, under Wine:
#   long_paths_under_wine.sh PRESETUP_CON_EXE SETUP_PROGRAM_EXE LINUX_BIN_DIR SOURCE_DIR
#   - --extract below a folder whose path is longer than 300 characters
#     writes every file there, and an installer in such a folder reads its
#     own payload;
#   - a TEMP that long still takes the files (--noexec), but a run that
#     would start the setup program from it is refused before anything is
#     made, naming the folder: Windows starts no program from a working
#     folder of more than 258 characters; --target likewise;
#   - --tmpdir and --target just inside that bound run the setup program
#     there, and the private folder goes afterwards.
# Prints what it checks; exits 77 when a tool it needs is missing.
set -euo pipefail
stub=$1 setup=$2 host=$3 src=$4
skip() { echo "skipped: $*"; exit 77; }
[ -x "$host/stowix" ] || skip "no Linux stowix in '$host'"
wine() { "$src/scripts/wine-run" "$@"; }
work=$(mktemp -d)
# A prefix of its own: the user's TEMP lives in its registry.
export WINEPREFIX="$work/prefix"
unset DISPLAY
drive_c=$WINEPREFIX/drive_c
fail=0
check() {
  local what=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then echo "ok   $what: $got"; else echo "FAIL $what: got '$got', want '$want'"; fail=1; fi
}
has() {  # WHAT TEXT PART
  if grep -qF -- "$3" <<<"$2"; then echo "ok   $1"; else echo "FAIL $1: '$3' not in: $2"; fail=1; fi
}
cleanup() {
  "$src/scripts/wine-prefix" stop || true
  rm -rf "$work"
}
trap cleanup EXIT
"$src/scripts/wine-prefix" create >/dev/null 2>&1 || skip "Wine does not start"
unix() { local p=${1#C:\\}; echo "$drive_c/${p//\\//}"; }
# A folder of exactly N characters below C:\, made.
folder() {
  local n=$1 p='C:\long'
  while [ $(( n - ${#p} )) -gt 41 ]; do p+='\'$(printf 'x%.0s' $(seq 1 40)); done
  p+='\'$(printf 'y%.0s' $(seq 1 $(( n - ${#p} - 1 ))))
  mkdir -p "$(unix "$p")"
  echo "$p"
}

mkdir "$work/payload"
cp "$setup" "$work/payload/oxa_s32.exe"
printf 'text' > "$work/payload/oxa.txt"
(cd "$work/payload" && "$host/stowix" create -m lzh "$work/payload.arc" oxa_s32.exe oxa.txt >/dev/null)
"$host/stowix" pack -o "$drive_c/setup.exe" --archive "$work/payload.arc" --data "$work/payload/oxa.txt" \
  --stub "$stub" >/dev/null
report="$work/report.txt"
export STOWIX_SETUP_REPORT="Z:${report//\//\\}"

long=$(folder 310)
check "--extract below ${#long} characters: status" "$(wine 'C:\setup.exe' --extract "$long\\out" >/dev/null 2>&1; echo $?)" 0
check "--extract below ${#long} characters: the files" "$(cat "$(unix "$long")/out/oxa.txt" 2>/dev/null)" text

cp "$drive_c/setup.exe" "$(unix "$long")/setup.exe"
check "the installer in a folder of ${#long} characters reads its payload" \
  "$(wine "$long\\setup.exe" --list 2>&1 | tr -d '\r' | grep -c ' oxa\.txt$' || true)" 1
wine reg add 'HKCU\Environment' /v TEMP /d "$long" /f >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v TMP /d "$long" /f >/dev/null 2>&1
status=0
out=$(wine 'C:\setup.exe' --yes --noexec 2>/dev/null | tr -d '\r') || status=$?
check "TEMP of ${#long} characters, --noexec: status" "$status" 0
check "TEMP of ${#long} characters, --noexec: the files" "$(cat "$(unix "$out")/oxa.txt" 2>/dev/null)" text
rm -rf "$(unix "$out")"
status=0
out=$(wine 'C:\setup.exe' --yes 2>&1 | tr -d '\r') || status=$?
check "TEMP of ${#long} characters: status" "$status" 1
has "TEMP of ${#long} characters: the cause" "$out" \
  "$long: Windows starts no program from a folder whose path is longer than 258 characters: use --tmpdir DIR"
check "TEMP of ${#long} characters: nothing made" "$(ls "$(unix "$long")" | grep -c presetup || true)" 0
status=0
out=$(wine 'C:\setup.exe' --yes --target "$long\\t" 2>&1 | tr -d '\r') || status=$?
check "--target of $(( ${#long} + 2 )) characters: status" "$status" 1
has "--target of $(( ${#long} + 2 )) characters: the cause" "$out" "longer than 258 characters: give a shorter --target DIR"

# Just inside: 242 + "\presetup.XXXXXX" and 258 for --target.
base=$(folder 242)
rm -f "$report"
check "--tmpdir of ${#base} characters: status" "$(wine 'C:\setup.exe' --yes --tmpdir "$base" >/dev/null 2>&1; echo $?)" 0
check "--tmpdir of ${#base} characters: ran from a private folder there" \
  "$(tr -d '\r' < "$report" 2>/dev/null | sed -n 's/^program \(.*\)\\presetup\.[a-z0-9]*\\oxa_s32\.exe$/\1/p')" "$base"
check "--tmpdir of ${#base} characters: the private folder is gone" "$(ls "$(unix "$base")" | grep -c presetup || true)" 0
target=$(folder 258)
rmdir "$(unix "$target")"
rm -f "$report"
check "--target of ${#target} characters: status" "$(wine 'C:\setup.exe' --yes --target "$target" >/dev/null 2>&1; echo $?)" 0
check "--target of ${#target} characters: ran there" \
  "$(tr -d '\r' < "$report" 2>/dev/null | sed -n 's/^program \(.*\)\\oxa_s32\.exe$/\1/p')" "$target"
[ "$fail" -eq 0 ] && echo "all long-path cases passed"
exit "$fail"
