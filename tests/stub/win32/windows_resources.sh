#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The resources of the Windows programs, read back from their files
# (check_resources.py): VERSIONINFO, the manifest, the subsystem; and the
# manifest of installers packed with --elevate (by the Linux tool), whose
# level reads requireAdministrator while the XML stays well-formed:
#   windows_resources.sh BIN_DIR VERSION LINUX_BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$1 version=$2 host=$3 src=$4
[ -d "$host" ] && host=$(cd "$host" && pwd)
check() { python3 "$src/tests/stub/win32/check_resources.py" "$@"; }
fail=0
check "$bin/presetup.exe" 2 asInvoker presetup.exe "$version" || fail=1
check "$bin/presetup-con.exe" 3 asInvoker presetup-con.exe "$version" || fail=1
check "$bin/stowix.exe" 3 asInvoker stowix.exe "$version" || fail=1
# The reader itself fails on what it must find: the wrong level, subsystem.
if check "$bin/presetup.exe" 3 requireAdministrator presetup.exe "$version" >/dev/null; then
  echo "FAIL the check accepts a wrong subsystem and level"; fail=1
fi
if [ -x "$host/stowix" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  printf 'setup\n' > "$work/oxa_s32.exe"
  : > "$work/empty"
  (cd "$work" && "$host/stowix" create "$work/p.arc" oxa_s32.exe >/dev/null)
  for stub in presetup.exe presetup-con.exe; do
    "$host/stowix" pack -o "$work/$stub" --archive "$work/p.arc" --data "$work/empty" --stub "$bin/$stub" --elevate
    subsystem=2; [ "$stub" = presetup-con.exe ] && subsystem=3
    check "$work/$stub" "$subsystem" requireAdministrator "$stub" "$version" || fail=1
    if "$host/stowix" info "$work/$stub" | grep -q '^level:       requireAdministrator'; then
      echo "ok   stowix info shows the level of the elevated $stub"
    else
      echo "FAIL stowix info does not show the level of the elevated $stub"; fail=1
    fi
  done
else
  echo "no Linux stowix in '$host': the elevated installers are not checked"
fi
exit $fail
