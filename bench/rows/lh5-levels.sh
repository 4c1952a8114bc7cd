# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The compression levels of method 4 against gzip -1/-6/-9, libdeflate-gzip
# (-6 and -12) and jlha (-lh5-; its time includes the Java start-up): the
# size and speed of each, on the text and the binary corpus, as a table and
# as a plot of size against speed ($BENCH_OUT/lh5-levels.png, drawn with
# gnuplot). The targets are checked in paired rounds: level 1 against
# gzip -6 (x1.5 or faster), level 9 against level 6 (no more than 10 times
# slower); the sizes are set against level 6's in the table.
source "$(dirname "$0")/../lib.sh"
bench_need hyperfine gzip libdeflate-gzip jlha lhasa gnuplot /usr/bin/time
stowix="$BENCH_BIN/stowix"
runs=${BENCH_LEVEL_RUNS:-3}
pairs=${BENCH_LEVEL_PAIRS:-5}
rows="$BENCH_OUT/lh5-levels.tsv"
: > "$rows"

# note KIND LABEL FILE MBS: one point of the curve.
note() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$(stat -c %s "$3")" "$4" >> "$rows"; }

for kind in text binary; do
  if [ "$kind" = text ]; then in=$BENCH_TEXT; else in=$BENCH_BINARY; fi
  size=$(stat -c %s "$in")
  mb=$(bench_mb "$in")
  bench_section "LH5 levels, $kind ($mb MB)"
  for level in 1 2 3 4 5 6 7 8 9; do
    raw="$BENCH_OUT/$kind.lh5-$level"
    "$stowix" compress -m lh5 -$level --no-limit "$in" "$raw"
    "$stowix" expand -m lh5 -s "$size" "$raw" | cmp -s - "$in" || { echo "bench: lh5 -$level round trip of $kind failed" >&2; exit 1; }
    "$BENCH_BIN/lha_wrap" -lh5- "$raw" "$in" "$raw.lzh"
    lhasa pq "$raw.lzh" | cmp -s - "$in" || { echo "bench: lhasa does not expand our $kind stream of level $level" >&2; exit 1; }
    rm -f "$raw.lzh"
    BENCH_RUNS=$runs bench_time "stowix compress -m lh5 -$level" "$mb" "$stowix" compress -m lh5 -$level --no-limit "$in"
    note "$kind" "lh5 -$level" "$raw" "$BENCH_LAST_MBS"
  done
  for g in 1 6 9; do
    gzip -$g -c "$in" > "$BENCH_OUT/$kind.gz$g"
    BENCH_RUNS=$runs bench_time "gzip -$g" "$mb" gzip -$g -c "$in"
    note "$kind" "gzip -$g" "$BENCH_OUT/$kind.gz$g" "$BENCH_LAST_MBS"
  done
  for g in 6 12; do
    libdeflate-gzip -$g -c "$in" > "$BENCH_OUT/$kind.ldgz$g"
    BENCH_RUNS=$runs bench_time "libdeflate-gzip -$g" "$mb" libdeflate-gzip -$g -c "$in"
    note "$kind" "libdeflate -$g" "$BENCH_OUT/$kind.ldgz$g" "$BENCH_LAST_MBS"
  done
  jl="$BENCH_OUT/$kind.levels.jlha.lzh"
  rm -f "$jl"
  jlha cq "$jl" "$in"
  BENCH_RUNS=$runs bench_time "jlha c (-lh5-)" "$mb" sh -c 'rm -f "$1"; exec jlha cq "$1" "$2"' jlha "$jl.t" "$in"
  rm -f "$jl.t"
  note "$kind" "jlha" "$jl" "$BENCH_LAST_MBS"

  BENCH_PAIRS=$pairs bench_pair "LH5 -1 compress, ours vs gzip -6" "$kind" "x1.5" \
    "'$stowix' compress -m lh5 -1 '$in'" "gzip -6 -c '$in'"
  BENCH_PAIRS=$pairs bench_pair "LH5 -9 compress vs LH5 -6 (speed)" "$kind" "x0.1" \
    "'$stowix' compress -m lh5 -9 '$in'" "'$stowix' compress -m lh5 -6 '$in'"
done

# The table: each point's size as a share of the input and of level 6's,
# and its speed, text and binary side by side.
printf '\n== LH5 levels against gzip, libdeflate and jlha (size: %% of the input, x of lh5 -6; speed: MB/s)\n'
printf '   targets: -1 <= x1.03 of -6 and >= x1.5 of gzip -6 in speed; -9 <= x0.96 (text), x0.97 (binary) of -6,\n'
printf '            smaller than jlha, and at least x0.1 of -6 in speed\n'
awk -F'\t' -v input="$(stat -c %s "$BENCH_TEXT")" -v input2="$(stat -c %s "$BENCH_BINARY")" '
  { if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 }
    bytes[$1, $2] = $3; mbs[$1, $2] = $4 }
  END {
    printf "  %-16s %12s %7s %7s %8s   %12s %7s %7s %8s\n", "", "text bytes", "%", "x -6", "MB/s", "binary bytes", "%", "x -6", "MB/s"
    for (i = 1; i <= n; i++) {
      r = order[i]
      printf "  %-16s %12d %6.2f%% %7.4f %8.1f   %12d %6.2f%% %7.4f %8.1f\n", r,
        bytes["text", r], 100 * bytes["text", r] / input, bytes["text", r] / bytes["text", "lh5 -6"], mbs["text", r],
        bytes["binary", r], 100 * bytes["binary", r] / input2, bytes["binary", r] / bytes["binary", "lh5 -6"], mbs["binary", r]
    }
  }' "$rows"

# The plot: size against speed, one panel per corpus, every point named.
png="$BENCH_OUT/lh5-levels.png"
for kind in text binary; do
  if [ "$kind" = text ]; then in=$BENCH_TEXT; else in=$BENCH_BINARY; fi
  awk -F'\t' -v k="$kind" -v input="$(stat -c %s "$in")" '$1 == k {
      group = $2 ~ /^lh5/ ? 0 : $2 ~ /^gzip/ ? 1 : $2 ~ /^libdeflate/ ? 2 : 3
      printf "%s\t%.3f\t%s\t%d\n", $4, 100 * $3 / input, $2, group }' "$rows" > "$BENCH_OUT/lh5-levels.$kind.dat"
done
gnuplot <<GNUPLOT
set terminal pngcairo size 1400,620 font "sans,10"
set output "$png"
set multiplot layout 1,2 title "Compressed size against compression speed (LH5 levels 1-9, gzip, libdeflate-gzip, jlha)"
set logscale x
set xlabel "compression speed, MB/s (log scale)"
set ylabel "compressed size, % of the input"
set grid
set key top left
set datafile separator "\t"
do for [k in "text binary"] {
  set title k . " corpus"
  plot "$BENCH_OUT/lh5-levels.".k.".dat" using (\$4 == 0 ? \$1 : 1/0):2 with linespoints pt 7 ps 1.2 lc rgb "#1f77b4" title "stowix lh5 -1..-9", \
       "" using (\$4 == 1 ? \$1 : 1/0):2 with linespoints pt 5 ps 1.2 lc rgb "#d62728" title "gzip -1/-6/-9", \
       "" using (\$4 == 2 ? \$1 : 1/0):2 with points pt 9 ps 1.5 lc rgb "#2ca02c" title "libdeflate-gzip -6/-12", \
       "" using (\$4 == 3 ? \$1 : 1/0):2 with points pt 13 ps 1.8 lc rgb "#9467bd" title "jlha (-lh5-)", \
       "" using 1:2:3 with labels offset char 0.6,0.7 left font "sans,8" notitle
}
unset multiplot
GNUPLOT
printf '\n  plot: %s\n' "$png"
