#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The Windows build installed (cmake --install, as `make install` does for
# the Linux build): stowix.exe in bin/, presetup.exe and presetup-con.exe in
# libexec/stowix/, where the installed stowix.exe finds either by its bare
# name (under Wine):
#   windows_install.sh BUILD_DIR SOURCE_DIR CMAKE
set -euo pipefail
build=$1 src=$2 cmake=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
fail=0
for f in bin/stowix.exe libexec/stowix/presetup.exe libexec/stowix/presetup-con.exe; do
  if [ -f "$work/prefix/$f" ]; then echo "ok   installed $f"; else echo "FAIL $f is not installed"; fail=1; fi
done
printf 'setup\n' > "$work/oxa_s32.exe"
: > "$work/empty"
cd "$work"
"$src/scripts/wine-run" prefix/bin/stowix.exe create p.arc oxa_s32.exe >/dev/null
for stub in presetup.exe presetup-con.exe; do
  if "$src/scripts/wine-run" prefix/bin/stowix.exe pack -o "setup-$stub" --archive p.arc --data empty --stub "$stub" &&
     "$src/scripts/wine-run" prefix/bin/stowix.exe info "setup-$stub" | tr -d '\r' | grep -q "^stub: *$stub "; then
    echo "ok   the installed stowix.exe packs --stub $stub from the install"
  else
    echo "FAIL the installed stowix.exe does not pack --stub $stub"; fail=1
  fi
done
exit $fail
