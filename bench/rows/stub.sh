# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The setup stub's run against a makeself archive of the same files: a
# payload the size of a real installer's (an LZH archive of about 2.6 MB that
# expands to about 4 MB in 12 files, and a 15 MB data file), and the same
# with a 100 MB data file. The stub is measured from the OK press to the
# start of the setup program (the seal checked, its private folder made, both
# blobs copied, the archive expanded), without the two-second pause before
# the launch (STOWIX_NO_PAUSE=1, which only the dialog's tests and this row
# use). The unattended run (--yes, which has no pause) is measured from its
# start, as the makeself archive (gzip) is, to the start of the same setup
# program. All are also timed to their end, clean-up included.
source "$(dirname "$0")/../lib.sh"
bench_need makeself date awk gzip
stowix="$BENCH_BIN/stowix"
stub="$BENCH_BIN/presetup-tty"
[ -x "$stub" ] || { echo "bench: $stub is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files="$work/files"
mkdir -p "$files" "$work/tmp"
# The setup program notes when it started.
cat > "$files/oxa_s32.exe" <<'SCRIPT'
#!/bin/sh
date +%s.%N > "$BENCH_STUB_MARK"
SCRIPT
chmod +x "$files/oxa_s32.exe"
# 11 files, 4 MB: a third text, the rest machine code.
# (Names from the stub's clean-up list, so that nothing stays behind.)
i=0
for name in oxa.txt setup.inf oxa.reg oxalst.dat; do
  tail -c +$((i * 340000 + 1)) "$BENCH_TEXT" | head -c 340000 > "$files/$name"
  i=$((i + 1))
done
# Installers carry compressed data too: five of the seven are gzip output.
for i in 0 1; do
  tail -c +$((i * 380000 + 1)) "$BENCH_BINARY" | head -c 380000 > "$files/oxa$i.bmp"
done
for i in 2 3 4 5 6; do
  tail -c +$((i * 1000000 + 1)) "$BENCH_BINARY" | head -c 1000000 | gzip -1 | head -c 380000 > "$files/oxa$i.bmp"
done
(cd "$files" && "$stowix" create -m lzh "$work/oxa.dat" oxa_s32.exe oxa.txt setup.inf oxa.reg oxalst.dat \
  oxa?.bmp) > /dev/null
expanded=$(cat "$files"/oxa* "$files/setup.inf" | wc -c)

# pack_both DATA: the stub and the makeself archive with DATA as the data file.
pack_both() {
  "$stowix" pack -o "$work/setup.exe" --archive "$work/oxa.dat" --data "$1" --stub "$stub"
  cp "$1" "$files/zdata1.dsk"
  makeself --quiet --gzip --complevel 6 --nox11 "$files" "$work/setup.run" "bench" ./oxa_s32.exe > /dev/null 2>&1
}

# mean_of CMD...: runs CMD BENCH_RUNS times; each run prints "launch total"
# in seconds; prints the means.
mean_of() {
  local i sum_l=0 sum_t=0 l t
  for i in $(seq "$BENCH_RUNS"); do
    read -r l t < <("$@")
    sum_l=$(awk -v a="$sum_l" -v b="$l" 'BEGIN { print a + b }')
    sum_t=$(awk -v a="$sum_t" -v b="$t" 'BEGIN { print a + b }')
  done
  awk -v a="$sum_l" -v b="$sum_t" -v n="$BENCH_RUNS" 'BEGIN { printf "%.3f %.3f", a / n, b / n }'
}

# One stub run: OK is pressed (Enter) once the dialog is up.
stub_run() {
  local mark="$work/mark" t0 t1
  rm -f "$mark"
  { sleep 0.3; date +%s.%N > "$work/ok"; printf '\n'; } |
    BENCH_STUB_MARK="$mark" TMP="$work/tmp" STOWIX_NO_PAUSE=1 "$work/setup.exe" > /dev/null
  t1=$(date +%s.%N)
  t0=$(cat "$work/ok")
  awk -v a="$t0" -v l="$(cat "$mark")" -v e="$t1" 'BEGIN { print l - a, e - a }'
}

# One unattended run, from the start of the process.
stub_yes_run() {
  local mark="$work/mark" t0 t1
  rm -f "$mark"
  t0=$(date +%s.%N)
  BENCH_STUB_MARK="$mark" TMP="$work/tmp" "$work/setup.exe" --yes > /dev/null 2>&1
  t1=$(date +%s.%N)
  awk -v a="$t0" -v l="$(cat "$mark")" -v e="$t1" 'BEGIN { print l - a, e - a }'
}

makeself_run() {
  local mark="$work/mark" t0 t1
  rm -f "$mark"
  t0=$(date +%s.%N)
  BENCH_STUB_MARK="$mark" TMPDIR="$work/tmp" "$work/setup.run" --quiet --nox11 --noprogress > /dev/null
  t1=$(date +%s.%N)
  awk -v a="$t0" -v l="$(cat "$mark")" -v e="$t1" 'BEGIN { print l - a, e - a }'
}

rows() {
  local data_size=$1 mb ours ours_end yes yes_end theirs theirs_end
  mb=$(awk -v b="$expanded" -v d="$data_size" 'BEGIN { printf "%.3f", (b + d) / 1e6 }')
  printf '\n== Setup stub: %s MB (archive %s bytes, %s bytes expanded; data %s bytes)\n' \
    "$mb" "$(stat -c %s "$work/oxa.dat")" "$expanded" "$data_size"
  printf '  %-46s %9s %9s %10s\n' "run" "to launch" "to end" "MB/s"
  read -r ours ours_end < <(mean_of stub_run)
  read -r yes yes_end < <(mean_of stub_yes_run)
  read -r theirs theirs_end < <(mean_of makeself_run)
  printf '  %-46s %9.3f %9.3f %10.1f\n' "presetup-tty, OK to launch (no pause)" "$ours" "$ours_end" \
    "$(awk -v m="$mb" -v s="$ours" 'BEGIN { print m / s }')"
  printf '  %-46s %9.3f %9.3f %10.1f\n' "presetup-tty --yes, start to launch" "$yes" "$yes_end" \
    "$(awk -v m="$mb" -v s="$yes" 'BEGIN { print m / s }')"
  printf '  %-46s %9.3f %9.3f %10.1f\n' "makeself (gzip -6), start to launch" "$theirs" "$theirs_end" \
    "$(awk -v m="$mb" -v s="$theirs" 'BEGIN { print m / s }')"
  bench_speedup "stub vs makeself, to launch (target >= x1)" "$(awk -v s="$ours" 'BEGIN { print 1 / s }')" \
    "$(awk -v s="$theirs" 'BEGIN { print 1 / s }')"
  bench_speedup "stub --yes vs makeself, start to end" "$(awk -v s="$yes_end" 'BEGIN { print 1 / s }')" \
    "$(awk -v s="$theirs_end" 'BEGIN { print 1 / s }')"
  [ -z "$(ls -A "$work/tmp")" ] || echo "bench: the stub left files in its temporary directory" >&2
}

head -c 15040868 "$BENCH_BINARY" > "$work/data15"
pack_both "$work/data15"
rows 15040868
# 100 MB: the binary corpus over and over.
for i in $(seq 100); do cat "$BENCH_BINARY"; done | head -c 100000000 > "$work/data100"
rm -f "$work/data15"
pack_both "$work/data100"
rows 100000000
