# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# Method 2 against its peers: our expander against lhasa decoding the very
# same stream as an -lh1- member and against gzip -dc; our compressor
# against gzip -6. Text and binary corpus.
source "$(dirname "$0")/../lib.sh"
bench_need hyperfine gzip lhasa /usr/bin/time
stowix="$BENCH_BIN/stowix"

for kind in text binary; do
  if [ "$kind" = text ]; then in=$BENCH_TEXT; else in=$BENCH_BINARY; fi
  size=$(stat -c %s "$in")
  mb=$(bench_mb "$in")
  raw="$BENCH_OUT/$kind.lzh-raw"
  lzh="$BENCH_OUT/$kind.lzh"
  gz="$BENCH_OUT/$kind.gz"
  "$stowix" compress -m lzh --no-limit "$in" "$raw"
  "$BENCH_BIN/lha_wrap" -lh1- "$raw" "$in" "$lzh"
  gzip -6 -c "$in" > "$gz"
  "$stowix" expand -m lzh -s "$size" "$raw" | cmp -s - "$in" || { echo "bench: lzh round trip of $kind failed" >&2; exit 1; }
  lhasa pq "$lzh" | cmp -s - "$in" || { echo "bench: lhasa does not expand our $kind stream" >&2; exit 1; }

  bench_section "LZH $kind ($mb MB)"
  bench_time "expand: stowix expand -m lzh" "$mb" "$stowix" expand -m lzh -s "$size" "$raw"
  ours=$BENCH_LAST_MBS
  bench_time "expand: lhasa pq (same stream, -lh1-)" "$mb" lhasa pq "$lzh"
  lhasa=$BENCH_LAST_MBS
  bench_time "expand: gzip -dc" "$mb" gzip -dc "$gz"
  gunzip=$BENCH_LAST_MBS
  bench_time "compress: stowix compress -m lzh" "$mb" "$stowix" compress -m lzh "$in"
  ourc=$BENCH_LAST_MBS
  bench_time "compress: gzip -6" "$mb" gzip -6 -c "$in"
  gzc=$BENCH_LAST_MBS
  bench_pair "LZH expand, ours vs lhasa (same -lh1- stream)" "$kind" "x2.5" \
    "'$stowix' expand -m lzh -s $size '$raw'" "lhasa pq '$lzh'"
  bench_pair "LZH compress, ours vs gzip -6" "$kind" "x0.5" \
    "'$stowix' compress -m lzh '$in'" "gzip -6 -c '$in'"
  bench_speedup "expand, stowix vs lhasa (target x2)" "$ours" "$lhasa"
  bench_speedup "expand, stowix vs gzip -dc" "$ours" "$gunzip"
  bench_speedup "compress, stowix vs gzip -6 (target x1)" "$ourc" "$gzc"
  bench_ratio "size, lzh" "$in" "$raw"
  bench_ratio "size, gzip -6" "$in" "$gz"
  awk -v a="$(stat -c %s "$raw")" -v b="$(stat -c %s "$gz")" \
    'BEGIN { printf "  %-46s %5.3f\n", "size, lzh / gzip -6", a / b }'
done
