#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# check_image.sh FLOOR LIMIT STUB...: what each stub program asks of the
# machine it starts on, read from its dynamic section and symbol versions:
# no glibc version above FLOOR (e.g. 2.17), no C++ run-time of the machine
# (GLIBCXX, CXXABI, GCC versions, libstdc++ or libgcc_s), no X library
# among the needed libraries; and no image larger than LIMIT bytes.
set -euo pipefail
floor=${1:?usage: check_image.sh FLOOR LIMIT STUB...}
limit=${2:?usage: check_image.sh FLOOR LIMIT STUB...}
shift 2
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# version_above A B: A > B, both dotted numbers.
version_above() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -1)" = "$1" ]; }

for stub in "$@"; do
  name=$(basename "$stub")
  [ -f "$stub" ] || { fail "$name: no such file $stub"; continue; }
  size=$(stat -c %s "$stub")
  echo "$name: $size bytes (limit $limit)"
  [ "$size" -le "$limit" ] || fail "$name is $size bytes, more than $limit"

  needed=$(readelf -dW "$stub" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  echo "$name: needs $(echo $needed)"
  for lib in $needed; do
    case "$lib" in
      libstdc++*|libgcc_s*) fail "$name needs the machine's C++ run-time: $lib" ;;
      libX*|libxcb*|libfontconfig*|libfreetype*|libfltk*) fail "$name needs an X library: $lib" ;;
    esac
  done

  # Every version the image requires, from its version-needs section.
  versions=$(readelf -VW "$stub" | sed -n 's/.*Name: \([A-Z_]*_[0-9][0-9.]*\).*/\1/p' | sort -u)
  highest=
  for v in $versions; do
    case "$v" in
      GLIBC_PRIVATE) fail "$name needs GLIBC_PRIVATE" ;;
      GLIBC_*)
        n=${v#GLIBC_}
        if version_above "$n" "$floor"; then
          syms=$(objdump -T "$stub" | awk -v v="($v)" '$0 ~ v {print $NF}' | tr '\n' ' ')
          fail "$name needs $v (above $floor) for: $syms"
        fi
        if [ -z "$highest" ] || version_above "$n" "$highest"; then highest=$n; fi
        ;;
      GLIBCXX_*|CXXABI_*|GCC_*) fail "$name needs $v of the machine's C++ run-time" ;;
    esac
  done
  echo "$name: highest glibc version needed: ${highest:-none}"
done
exit $failed
