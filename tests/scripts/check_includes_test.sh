#!/bin/sh
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The include check on a small tree with known faults: it must fail and name
# each wrong include and each host header outside a host folder, and nothing
# else.
#   check_includes_test.sh CHECKER FIXTURE_TREE
set -u
out=$("$1" "$2" 2>&1)
status=$?
fail() { echo "check_includes_test: $1"; echo "$out"; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
for fault in \
  'codecs/frame/coding_frame.h:3: includes "codecs/lzh/lzh.h": codecs/frame may not include codecs/lzh' \
  'codecs/lzh/lzh.h:3: includes "archive/stowix.h": codecs/lzh may not include archive' \
  'payload/payload_layout.h:4: includes "stub/form1.h": payload may not include stub' \
  'tools/stowix/main.cpp:3: includes "stub/form1.h": tools/stowix may not include stub' \
  'tools/stowix/main.cpp:4: includes "payload/missing.h": no such file in the tree' \
  'archive/archive_writer.cpp:3: includes <sys/stat.h>: a host header outside a posix/ or win32/ folder' \
  'stub/signal_close.cpp:2: includes <signal.h>: a host header outside a posix/ or win32/ folder'
do
  printf '%s\n' "$out" | grep -qxF "$fault" || fail "not reported: $fault"
done
[ "$(printf '%s\n' "$out" | grep -c ': includes ')" -eq 7 ] || fail "reports more than the seven faults"
echo "check_includes_test: the seven faults and nothing else"
