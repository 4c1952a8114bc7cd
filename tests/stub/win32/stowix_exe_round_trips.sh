#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# stowix.exe under Wine beside the Linux tool:
#   stowix_exe_round_trips.sh STOWIX_EXE LINUX_BIN_DIR SOURCE_DIR
# For every method: the archive of a tree is byte for byte the Linux tool's,
# stowix.exe extracts it to the same tree and tests it, and each tool reads
# the other's archives. Single streams are coded alike too.
set -euo pipefail
exe=$1 host=$2 src=$3
[ -x "$host/stowix" ] || { echo "no Linux stowix in '$host': skipped"; exit 77; }
run() { "$src/scripts/wine-run" "$exe" "$@"; }
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work"

# The tree: text, noise, long runs, an empty file, a folder, a name with a
# blank, a read-only file. (No names with a leading dot: Wine shows those as
# hidden files, and the hidden bit would be stored.)
mkdir -p tree/sub/deeper "tree/with blank"
cp "$src/README.md" tree/readme.txt
head -c 30000 /dev/urandom > tree/sub/noise.bin
awk 'BEGIN { for (i = 0; i < 4000; i++) printf "line %d of a long and repetitive text\n", i % 37 }' > tree/sub/deeper/lines.txt
printf '' > tree/empty
printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbbb' > "tree/with blank/runs.dat"
printf 'keep me' > tree/locked.txt
chmod a-w tree/locked.txt

fail=0
quiet() { "$@" >/dev/null; }
check() { if "$@"; then echo "ok   $*"; else echo "FAIL $*"; fail=1; fi; }

for m in none rle lzh lh5; do
  run create -m "$m" "win-$m.stx" tree >/dev/null
  "$host/stowix" create -m "$m" "lin-$m.stx" tree >/dev/null
  check cmp "win-$m.stx" "lin-$m.stx"
  run extract --mkdirs -C "out-$m" "lin-$m.stx" >/dev/null
  check diff -r tree "out-$m/tree"
  check quiet run test "lin-$m.stx"
  check quiet "$host/stowix" test "win-$m.stx"
done
# The read-only attribute comes back as a file without write permission.
no_write() { case "$(stat -c %A "$1")" in *w*) return 1 ;; *) return 0 ;; esac; }
check no_write out-lh5/tree/locked.txt
# A locked archive, and list on both sides.
run create -m lh5 -k 4711 win-key.stx tree >/dev/null
"$host/stowix" create -m lh5 -k 4711 lin-key.stx tree >/dev/null
check cmp win-key.stx lin-key.stx
check quiet run test -k 4711 lin-key.stx
run list lin-lh5.stx | tr -d '\r' > win.list
"$host/stowix" list lin-lh5.stx > lin.list
check diff win.list lin.list

# Names Windows would alter (a trailing dot or space) are refused, so that
# "oxa_s32.exe." cannot land on the setup program; two names that reach one
# file (case does not count here) are reported, and the first one's file
# stays. The names are patched into an archive the Linux tool made.
mkdir -p alter && printf 'genuine' > alter/oxa_s32.exe && printf 'planted' > alter/oxa_s32.exeX &&
  printf 'upper' > alter/CASE.TXT && printf 'lower' > alter/case.txX
(cd alter && "$host/stowix" create -m none ../alter.stx oxa_s32.exe oxa_s32.exeX CASE.TXT case.txX >/dev/null)
sed -i 's/oxa_s32\.exeX/oxa_s32.exe./; s/case\.txX/case.txt/' alter.stx
set +e
run extract -C out-alter alter.stx > alter.out 2> alter.err
status=$?
set -e
check test "$status" = 1
check grep -q 'Refused entry "oxa_s32.exe.": a part of its name ends in a dot or a space' alter.err
check grep -q '"case.txt": Cannot create file .*the entry "CASE.TXT" was written to that file already' alter.err
check test "$(cat out-alter/oxa_s32.exe)" = genuine
check test "$(cat out-alter/CASE.TXT)" = upper

# Single streams, to files and through standard output.
for m in rle lzh lh5; do
  run compress -m "$m" tree/sub/deeper/lines.txt "win.$m"
  "$host/stowix" compress -m "$m" tree/sub/deeper/lines.txt "lin.$m"
  check cmp "win.$m" "lin.$m"
  size=$(stat -c %s tree/sub/deeper/lines.txt)
  run expand -m "$m" -s "$size" "lin.$m" > "back.$m"
  check cmp "back.$m" tree/sub/deeper/lines.txt
done

# The scratch file lies beside its target by Windows' rules ("\" separates,
# "Z:name" is in drive Z's current folder): a target in a folder that is not
# there is refused before any work, the others are written where they belong
# and no scratch file stays anywhere.
mkdir -p outdir
run compress -m lzh tree/sub/deeper/lines.txt 'outdir\beside.lzh'
check cmp outdir/beside.lzh lin.lzh
run compress -m lzh tree/sub/deeper/lines.txt 'Z:drive.lzh'
check cmp drive.lzh lin.lzh
set +e
run compress -m lzh tree/sub/deeper/lines.txt 'nosuch\out.lzh' 2> nosuch.err
status=$?
set -e
check test "$status" = 1
check grep -q 'Cannot create "nosuch\\out.lzh"' nosuch.err
check test -z "$(find . -name '.stowix-*')"
exit $fail
