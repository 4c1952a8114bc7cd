# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# Shared helpers of the side-by-side benchmark rows (bench/rows/*.sh).
# A row script sources this file; bench/compare sets, before running it:
#   BENCH_BIN     the build's bin directory (stowix, lha_wrap, ...)
#   BENCH_OUT     the cache directory (outside the source tree), for corpus
#                 and streams
#   BENCH_TEXT    the text corpus file
#   BENCH_BINARY  the binary corpus file
#   BENCH_SUMMARY the file the paired ratios are noted in, for the table
#                 bench/compare prints at the end
#   BENCH_RUNS    timed runs per command (default 5)
#   BENCH_PAIRS   rounds of a paired comparison (default 7)
# Timing uses hyperfine (no shell, output discarded, one warm-up run); peak
# memory is one more run under /usr/bin/time. Every row prints one line:
#   label, mean seconds, MB/s of uncompressed data, peak resident KB.

: "${BENCH_RUNS:=5}"
: "${BENCH_PAIRS:=7}"
BENCH_LAST_MBS=0   # MB/s of the last bench_time, for bench_speedup

# bench_section TITLE: a heading and the column names.
bench_section() {
  printf '\n== %s\n' "$1"
  printf '  %-46s %9s %10s %10s\n' "command" "seconds" "MB/s" "peak KB"
}

# bench_mb FILE: the file's size in MB (10^6 bytes), three decimals.
bench_mb() {
  awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.3f", b / 1e6 }'
}

# bench_time LABEL MB CMD...: times CMD (its standard output is discarded)
# and prints one row; MB is the uncompressed size the command stands for.
# Sets BENCH_LAST_MBS.
bench_time() {
  local label=$1 mb=$2
  shift 2
  local json log mean peak
  json=$(mktemp)
  log=$(mktemp)
  # hyperfine's advice on outliers is noise here; its errors are not.
  if ! hyperfine -N --style none --warmup 1 --runs "$BENCH_RUNS" --export-json "$json" -- "$(bench_quote "$@")" \
      >/dev/null 2>"$log"; then
    cat "$log" >&2
    rm -f "$json" "$log"
    return 1
  fi
  mean=$(sed -n 's/^ *"mean": *\([0-9.e+-]*\),*$/\1/p' "$json" | head -n 1)
  rm -f "$json" "$log"
  peak=$(bench_peak_kb "$@")
  BENCH_LAST_MBS=$(awk -v mb="$mb" -v s="$mean" 'BEGIN { printf "%.1f", mb / s }')
  printf '  %-46s %9.3f %10s %10s\n' "$label" "$mean" "$BENCH_LAST_MBS" "$peak"
}

# bench_peak_kb CMD...: peak resident memory of one run of CMD, in KB.
bench_peak_kb() {
  local f peak
  f=$(mktemp)
  /usr/bin/time -f '%M' -o "$f" "$@" >/dev/null 2>/dev/null || true
  peak=$(tail -n 1 "$f")
  rm -f "$f"
  echo "$peak"
}

# bench_quote ARG...: the arguments as one command line for hyperfine,
# each quoted so that spaces survive its word splitting.
bench_quote() {
  local a out=""
  for a in "$@"; do out+="'${a//\'/\'\\\'\'}' "; done
  echo "${out% }"
}

# bench_speedup LABEL OURS THEIRS: prints OURS / THEIRS (two MB/s figures)
# as a factor, e.g. "stowix vs lhasa: x2.31".
bench_speedup() {
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN { printf "  %-46s x%.2f\n", l, a / b }'
}

# bench_ratio LABEL ORIGINAL CODED: prints CODED's size as a share of
# ORIGINAL's ("text lzh: 37.1% of the input").
bench_ratio() {
  awk -v l="$1" -v o="$(stat -c %s "$2")" -v c="$(stat -c %s "$3")" \
    'BEGIN { printf "  %-46s %5.1f%% of the input (%d bytes)\n", l, 100 * c / o, c }'
}

# bench_need PROGRAM...: fails the row when a program is missing.
bench_need() {
  local p
  for p in "$@"; do
    command -v "$p" >/dev/null 2>&1 || { echo "bench: $p is missing (scripts/install-deps)" >&2; exit 1; }
  done
}

# bench_wall CMD: wall seconds of one run of CMD (a shell command line, its
# output discarded); fails when CMD fails.
bench_wall() {
  local start end
  start=$EPOCHREALTIME
  if ! eval "$1" >/dev/null 2>&1; then
    echo "bench: failed: $1" >&2
    return 1
  fi
  end=$EPOCHREALTIME
  LC_ALL=C awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }'
}

# bench_pair ROW KIND TARGET OURS PEER: runs the two command lines in turn,
# OURS PEER OURS PEER ..., BENCH_PAIRS rounds after one warm-up of each, and
# prints the median of the per-round ratios PEER time / OURS time (how many
# times faster ours is; pairing keeps the figure fair on a machine whose
# speed drifts). The figure is also noted in BENCH_SUMMARY under ROW and
# KIND (text, binary, ...), with TARGET (a figure or "-").
bench_pair() {
  local row=$1 kind=$2 target=$3 ours=$4 peer=$5 i a b ratios="" line
  bench_wall "$ours" >/dev/null || return 1
  bench_wall "$peer" >/dev/null || return 1
  for ((i = 0; i < BENCH_PAIRS; i++)); do
    a=$(bench_wall "$ours") || return 1
    b=$(bench_wall "$peer") || return 1
    ratios+="$(LC_ALL=C awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", b / a }')"$'\n'
  done
  line=$(printf '%s' "$ratios" | LC_ALL=C sort -g | LC_ALL=C awk '{ r[NR] = $1 }
    END { m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
          printf "x%.2f (x%.2f to x%.2f, %d pairs)", m, r[1], r[NR], NR }')
  printf '  %-46s %s\n' "$row, $kind" "$line"
  if [ -n "${BENCH_SUMMARY:-}" ]; then
    printf '%s\t%s\t%s\t%s\n' "$row" "$kind" "${line%% *}" "$target" >> "$BENCH_SUMMARY"
  fi
}
