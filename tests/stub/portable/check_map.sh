#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# check_map.sh SRC MAP...: a stub image links only what expands. Its
# link map (read by bench/stub-map) must hold none of the compressing side
# of the component and not the C++ run-time's demangler (which its default
# terminate handler would bring).
set -euo pipefail
src=${1:?usage: check_map.sh SRC MAP...}
shift
failed=0
for map in "$@"; do
  members=$(python3 "$src/bench/stub-map" --members 100000 "$map")
  for unwanted in cp-demangle.o lzh_compress.cpp.o lzh_match_finder.cpp.o lh5_compress.cpp.o \
                  lh5_block_writer.cpp.o lh5_huffman.cpp.o archive_writer.cpp.o parallel_compress.cpp.o; do
    if echo "$members" | grep -qw -- "$unwanted"; then
      echo "FAIL: $(basename "$map" .map) links $unwanted"
      failed=1
    fi
  done
  echo "$members" | sed -n '1,8p'
done
exit $failed
