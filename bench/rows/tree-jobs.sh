# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The per-core scaling of extract and test on the tree of tree.sh (the
# system's C headers, BENCH_TREE to choose another): `stowix extract -j N`
# against bsdtar -xf, and `stowix test -j N` against bsdtar -xOf (every
# entry decoded to nowhere), both of a jlha archive of the same tree, for
# N = 1, 2, 4 and every core. Each extraction starts from an empty folder,
# made in the timed command for both.
source "$(dirname "$0")/../lib.sh"
bench_need bsdtar jlha
stowix="$BENCH_BIN/stowix"
tree=${BENCH_TREE:-/usr/include}
[ -d "$tree" ] || { echo "bench: no tree at $tree" >&2; exit 1; }
parent=$(dirname "$tree")
name=$(basename "$tree")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cores=$(nproc)
printf '\n== extract and test -j N on the tree %s (%s cores)\n' "$tree" "$cores"
(cd "$parent" && jlha cq "$work/tree.jlha.lzh" "$name") >/dev/null 2>&1
"$stowix" create -m lh5 -C "$parent" "$work/tree.stx" "$name" >/dev/null 2>&1
for n in 1 2 4 "$cores"; do
  bench_pair "tree: extract -j $n vs bsdtar -xf of a jlha archive" "tree" "$([ "$n" = "$cores" ] && echo x3 || echo -)" \
    "sh -c 'rm -rf \"\$1\" && mkdir \"\$1\" && exec \"\$2\" extract -q -j $n -C \"\$1\" \"\$3\"' x '$work/x1' '$stowix' '$work/tree.stx'" \
    "sh -c 'rm -rf \"\$1\" && mkdir \"\$1\" && exec bsdtar -xf \"\$2\" -C \"\$1\"' x '$work/x2' '$work/tree.jlha.lzh'"
done
for n in 1 2 4 "$cores"; do
  bench_pair "tree: test -j $n vs bsdtar -xOf of a jlha archive" "tree" "$([ "$n" = "$cores" ] && echo x3 || echo -)" \
    "'$stowix' test -q -j $n '$work/tree.stx'" "bsdtar -xOf '$work/tree.jlha.lzh'"
done
