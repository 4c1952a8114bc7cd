# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# Method 4 against its peers: our expander against bsdtar decoding the very
# same stream as an -lh5- member, and against libdeflate-gunzip (the fastest
# decoder of a format of the same shape) decoding a gzip -6 stream of the
# same data; our compressor against gzip -6 and jlha (which writes -lh5-
# members too; its time includes the Java start-up). Text and binary corpus.
source "$(dirname "$0")/../lib.sh"
bench_need hyperfine gzip bsdtar jlha libdeflate-gunzip /usr/bin/time
stowix="$BENCH_BIN/stowix"

for kind in text binary; do
  if [ "$kind" = text ]; then in=$BENCH_TEXT; else in=$BENCH_BINARY; fi
  size=$(stat -c %s "$in")
  mb=$(bench_mb "$in")
  raw="$BENCH_OUT/$kind.lh5-raw"
  lzh="$BENCH_OUT/$kind.lh5.lzh"
  gz="$BENCH_OUT/$kind.gz"
  jl="$BENCH_OUT/$kind.jlha.lzh"
  "$stowix" compress -m lh5 --no-limit "$in" "$raw"
  "$BENCH_BIN/lha_wrap" -lh5- "$raw" "$in" "$lzh"
  gzip -6 -c "$in" > "$gz"
  "$stowix" expand -m lh5 -s "$size" "$raw" | cmp -s - "$in" || { echo "bench: lh5 round trip of $kind failed" >&2; exit 1; }
  bsdtar -xOf "$lzh" | cmp -s - "$in" || { echo "bench: bsdtar does not expand our $kind stream" >&2; exit 1; }

  bench_section "LH5 $kind ($mb MB)"
  bench_time "expand: stowix expand -m lh5" "$mb" "$stowix" expand -m lh5 -s "$size" "$raw"
  ours=$BENCH_LAST_MBS
  bench_time "expand: bsdtar -xOf (same stream, -lh5-)" "$mb" bsdtar -xOf "$lzh"
  bsd=$BENCH_LAST_MBS
  bench_time "expand: libdeflate-gunzip (gzip -6 stream)" "$mb" libdeflate-gunzip -c "$gz"
  bench_time "compress: stowix compress -m lh5" "$mb" "$stowix" compress -m lh5 "$in"
  ourc=$BENCH_LAST_MBS
  bench_time "compress: gzip -6" "$mb" gzip -6 -c "$in"
  gzc=$BENCH_LAST_MBS
  rm -f "$jl"
  bench_time "compress: jlha c (-lh5-)" "$mb" jlha cq "$jl" "$in"
  jlc=$BENCH_LAST_MBS
  bench_pair "LH5 expand, ours vs bsdtar -xOf (same stream)" "$kind" "x2.6, then x3" \
    "'$stowix' expand -m lh5 -s $size '$raw'" "bsdtar -xOf '$lzh'"
  bench_pair "LH5 expand, ours vs libdeflate-gunzip (gzip -6)" "$kind" "x1" \
    "'$stowix' expand -m lh5 -s $size '$raw'" "libdeflate-gunzip -c '$gz'"
  bench_pair "LH5 expand, ours vs gzip -dc" "$kind" "-" \
    "'$stowix' expand -m lh5 -s $size '$raw'" "gzip -dc '$gz'"
  bench_pair "LH5 compress, ours vs gzip -6" "$kind" "x1" \
    "'$stowix' compress -m lh5 '$in'" "gzip -6 -c '$in'"
  bench_speedup "expand, stowix vs bsdtar (target x2.6)" "$ours" "$bsd"
  bench_speedup "compress, stowix vs gzip -6 (target x1)" "$ourc" "$gzc"
  bench_speedup "compress, stowix vs jlha" "$ourc" "$jlc"
  bench_ratio "size, lh5" "$in" "$raw"
  bench_ratio "size, jlha -lh5-" "$in" "$jl"
  bench_ratio "size, gzip -6" "$in" "$gz"
done

# 200 MB of text: the 20 MB text ten times over (the copies lie far beyond
# the window, so every copy is coded as the first one is). Fewer rounds: each
# run takes many seconds.
big="$BENCH_OUT/text200.dat"
if [ ! -f "$big" ] || [ "$(stat -c %s "$big")" -ne $((10 * $(stat -c %s "$BENCH_TEXT"))) ]; then
  for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$BENCH_TEXT"; done > "$big.tmp" && mv "$big.tmp" "$big"
fi
printf '\n== LH5 text, 200 MB\n'
rm -f "$BENCH_OUT/text200.jlha.lzh"
BENCH_PAIRS=${BENCH_PAIRS_LARGE:-3} bench_pair "LH5 compress, ours vs jlha, 200 MB text" "text" "x1" \
  "'$stowix' compress -m lh5 '$big'" "sh -c 'rm -f \"\$1\"; exec jlha cq \"\$1\" \"\$2\"' jlha '$BENCH_OUT/text200.jlha.lzh' '$big'"
