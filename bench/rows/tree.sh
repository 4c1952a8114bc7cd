# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# Whole archives of a tree of many small files, the system's C headers
# (/usr/include, BENCH_TREE to choose another): `stowix create -m lh5` on
# every core against `tar -czf`, and `stowix extract` against bsdtar -xf of
# a jlha archive of the same tree. Each extraction starts from an empty
# folder, made in the timed command for both.
source "$(dirname "$0")/../lib.sh"
bench_need tar gzip bsdtar jlha
stowix="$BENCH_BIN/stowix"
tree=${BENCH_TREE:-/usr/include}
[ -d "$tree" ] || { echo "bench: no tree at $tree" >&2; exit 1; }
parent=$(dirname "$tree")
name=$(basename "$tree")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=$(find "$tree" -type f | wc -l)
mb=$(du -sm "$tree" | cut -f1)
printf '\n== tree %s (%s files, %s MB)\n' "$tree" "$files" "$mb"
bench_pair "tree: create -m lh5 vs tar -czf" "tree" "x2 with all cores" \
  "'$stowix' create -m lh5 -C '$parent' '$work/tree.stx' '$name'" "tar -czf '$work/tree.tgz' -C '$parent' '$name'"
(cd "$parent" && jlha cq "$work/tree.jlha.lzh" "$name") >/dev/null 2>&1
"$stowix" create -m lh5 -C "$parent" "$work/tree.stx" "$name" >/dev/null 2>&1
bench_pair "tree: extract vs bsdtar -xf of a jlha archive" "tree" "-" \
  "sh -c 'rm -rf \"\$1\" && mkdir \"\$1\" && exec \"\$2\" extract --mkdirs -C \"\$1\" \"\$3\"' x '$work/x1' '$stowix' '$work/tree.stx'" \
  "sh -c 'rm -rf \"\$1\" && mkdir \"\$1\" && exec bsdtar -xf \"\$2\" -C \"\$1\"' x '$work/x2' '$work/tree.jlha.lzh'"
