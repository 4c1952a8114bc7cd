# Shared helpers of the side-by-side benchmark rows (bench/rows/*.sh).
# A row script sources this file; bench/compare sets, before running it:
#   BENCH_BIN     the build's bin directory (stowix, lha_wrap, ...)
#   BENCH_OUT     the cache directory (bench/out), for corpus and streams
#   BENCH_TEXT    the text corpus file
#   BENCH_BINARY  the binary corpus file
#   BENCH_RUNS    timed runs per command (default 5)
# Timing uses hyperfine (no shell, output discarded, one warm-up run); peak
# memory is one more run under /usr/bin/time. Every row prints one line:
#   label, mean seconds, MB/s of uncompressed data, peak resident KB.

: "${BENCH_RUNS:=5}"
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
