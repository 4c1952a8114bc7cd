#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# Text beyond Windows-1252 under Wine:
#   unicode_under_wine.sh PRESETUP_EXE STOWIX_EXE SETUP_PROGRAM_EXE LINUX_BIN_DIR SOURCE_DIR
# Under Wine's own code page and under a Russian and a Japanese one (LC_ALL
# of a UTF-8 locale made here with localedef, which gives Wine's ANSI code
# page 1251 and 932 while the Unix side stays UTF-8), each of these must
# give the same result:
#   - the installer in C:\Пользователь\Загрузки\ with TEMP C:\Users\Дмитрий\Temp
#     and C:\Users\山田\Temp runs to the setup program, which gets
#     'Привет мир' '日本語' 'ünïcödé €' exactly and finds its files;
#   - installers in C:\Ωmega\ and C:\Omega\ each read their own payload;
#   - docs/café.txt from the Linux tool extracts as docs\café.txt, and
#     stowix.exe stores it back as the same bytes; a Windows-1252 name of an
#     older writer extracts in UTF-8; stowix.exe create stores Résumé.txt in
#     UTF-8, as the Linux tool lists it;
#   - stowix.exe extracts below a folder whose path is longer than 260
#     characters (C:\Ωmega-deep\...);
#   - output to a pipe is UTF-8; to a console (Wine's, on a pseudo-terminal
#     that script(1) gives it) it is characters, which reach the terminal
#     in UTF-8 whatever the console's code page.
# Prints what it checks; exits 77 when a tool it needs is missing.
set -euo pipefail
stub=$1 tool=$2 setup=$3 host=$4 src=$5
skip() { echo "skipped: $*"; exit 77; }
[ -x "$host/stowix" ] || skip "no Linux stowix in '$host'"
wine() { "$src/scripts/wine-run" "$@"; }
work=$(mktemp -d)
# A Wine prefix of its own: the user's TEMP lives in the prefix's registry
# (Wine sets it for every program from there, whatever the Unix environment
# says), and the tests beside this one keep theirs.
export WINEPREFIX="$work/prefix"
# Nothing here opens a window; the display stays the other tests' alone
# (a new prefix's first start would show its own on it).
unset DISPLAY
drive_c=$WINEPREFIX/drive_c
fail=0
check() {
  local what=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then echo "ok   $what: $got"; else echo "FAIL $what: got '$got', want '$want'"; fail=1; fi
}
set_temp() {
  wine reg add 'HKCU\Environment' /v TEMP /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKCU\Environment' /v TMP /d "$1" /f >/dev/null 2>&1
}
cleanup() {
  "$src/scripts/wine-prefix" stop || true
  rm -rf "$work"
}
trap cleanup EXIT
start=$(date +%s)
# Made and its server ended once, as scripts/test-windows does, so that
# no process of the prefix's first start is still busy in the runs.
"$src/scripts/wine-prefix" create >/dev/null 2>&1 || skip "Wine does not start"
echo "Wine prefix of this test ready in $(( $(date +%s) - start )) s"
old_temp=$(wine reg query 'HKCU\Environment' /v TEMP 2>/dev/null | tr -d '\r' | sed -n 's/^ *TEMP *REG_SZ *//p')

# The locales, where the machine can make them.
locales=("")
if command -v localedef >/dev/null && [ -d /usr/share/i18n/locales ]; then
  mkdir "$work/locales"
  for l in ru_RU ja_JP; do
    if localedef -i "$l" -f UTF-8 "$work/locales/$l.UTF-8" 2>/dev/null; then locales+=("$l.UTF-8"); fi
  done
fi
[ ${#locales[@]} -eq 3 ] || echo "note: localedef could not make ru_RU.UTF-8 and ja_JP.UTF-8; only Wine's own code page runs"
export LOCPATH="$work/locales"

# The installers: the test setup program with its files; the two in
# C:\Ωmega\ and C:\Omega\ carry one file of their own each.
demo="$src/examples/demo-installer"
pack() {  # OUT FILE...
  local out=$1; shift
  rm -rf "$work/payload" && mkdir "$work/payload"
  cp "$setup" "$work/payload/oxa_s32.exe"
  cp "$demo/payload/oxa.txt" "$demo/payload/setup.inf" "$work/payload/"
  for f in "$@"; do printf '%s' "$f" > "$work/payload/$f"; done
  (cd "$work/payload" && "$host/stowix" create -m lzh "$work/payload.arc" oxa_s32.exe oxa.txt setup.inf "$@" >/dev/null)
  mkdir -p "$(dirname "$out")"
  "$host/stowix" pack -o "$out" --archive "$work/payload.arc" --data "$demo/quotes.txt" --stub "$stub" \
    --config "$demo/texts.conf" >/dev/null
}
pack "$drive_c/Пользователь/Загрузки/setup.exe" Привет.txt
pack "$drive_c/Ωmega/setup.exe" omega-own.txt
pack "$drive_c/Omega/setup.exe" plain-own.txt

# The archives of the name rule: a UTF-8 name from the Linux tool, and a
# Windows-1252 one as an older writer stored it.
mkdir -p "$work/tree/docs" "$work/old" "$work/cv"
printf 'bonjour' > "$work/tree/docs/café.txt"
printf 'ancien' > "$work/old/$(printf 'caf\xe9.txt')"
printf 'cv' > "$work/cv/Résumé.txt"
(cd "$work/tree" && "$host/stowix" create -m lh5 ../cafe.stx docs >/dev/null)
(cd "$work/old" && "$host/stowix" create -m lh5 ../old.stx . >/dev/null)

report="$work/report.txt"
export STOWIX_SETUP_REPORT="Z:${report//\//\\}"
args=('Привет мир' '日本語' 'ünïcödé €')
for loc in "${locales[@]}"; do
  export LC_ALL=$loc
  tag=${loc:-Wine\'s own code page}
  for temp in 'C:\Users\Дмитрий\Temp' 'C:\Users\山田\Temp'; do
    user=${temp#C:\\Users\\}; user=${user%\\Temp}
    mkdir -p "$drive_c/users/$user/Temp"
    set_temp "$temp"
    rm -f "$report"
    status=0
    wine 'C:\Пользователь\Загрузки\setup.exe' --yes -- "${args[@]}" >"$work/out.txt" 2>&1 || status=$?
    check "$tag, TEMP $temp: exit status" "$status" 0
    if [ -f "$report" ]; then
      echo "     acp $(sed -n 's/^acp //p' "$report")"
      check "$tag, TEMP $temp: ran from a private folder there" \
        "$(sed -n 's/^program \(.*\)\\presetup\.[a-z0-9]*\\oxa_s32\.exe$/\1/p' "$report")" "$temp"
      check "$tag, TEMP $temp: arguments" "$(sed -n 's/^arg \[\(.*\)\]$/\1/p' "$report" | paste -sd '|')" \
        "$(IFS='|'; echo "${args[*]}")"
      check "$tag, TEMP $temp: its files beside it" \
        "$(awk '$1 == "file" && $3 > 0 { n++ } END { print n + 0 }' "$report")" 4
    else
      check "$tag, TEMP $temp: the setup program ran" "no ($(tr -d '\r' < "$work/out.txt" | head -n 3))" yes
    fi
    # (Wine may leave files of its own there.)
    check "$tag, TEMP $temp: the private folder is gone" \
      "$(find "$drive_c/users/$user/Temp" -maxdepth 1 -name 'presetup.*' | wc -l)" 0
  done
  [ -n "$old_temp" ] && set_temp "$old_temp"

  omega=$(wine 'C:\Ωmega\setup.exe' --list 2>&1 | tr -d '\r' || true)
  plain=$(wine 'C:\Omega\setup.exe' --list 2>&1 | tr -d '\r' || true)
  check "$tag, C:\\Ωmega\\ reads its own payload" \
    "$(grep -c omega-own.txt <<<"$omega")/$(grep -c plain-own.txt <<<"$omega")" 1/0
  check "$tag, C:\\Omega\\ reads its own payload" \
    "$(grep -c plain-own.txt <<<"$plain")/$(grep -c omega-own.txt <<<"$plain")" 1/0

  rm -rf "$work/out" "$work/back.stx" "$work/cv.stx"
  wine "$tool" extract -C "$work/out" "$work/cafe.stx" >/dev/null
  wine "$tool" extract -C "$work/out" "$work/old.stx" >/dev/null
  check "$tag, docs/café.txt from Linux extracts as docs\\café.txt" "$(cat "$work/out/docs/café.txt" 2>/dev/null)" bonjour
  check "$tag, a Windows-1252 name extracts in UTF-8" "$(cat "$work/out/café.txt" 2>/dev/null)" ancien
  (cd "$work/out" && wine "$tool" create -m lh5 ../back.stx docs >/dev/null)
  check "$tag, stowix.exe stores it back as the same bytes" \
    "$(cmp -s "$work/cafe.stx" "$work/back.stx" && echo same || echo different)" same
  deep='C:\Ωmega-deep'
  for i in $(seq 1 12); do deep+="\\папка-$i-$(printf '%020d' "$i")"; done
  rm -rf "$drive_c/Ωmega-deep"
  wine "$tool" extract -C "$deep" "$work/cafe.stx" >/dev/null || true
  check "$tag, stowix.exe extracts below a folder of ${#deep} characters" \
    "$(cat "$drive_c/Ωmega-deep"/*/*/*/*/*/*/*/*/*/*/*/*/docs/café.txt 2>/dev/null)" bonjour
  (cd "$work/cv" && wine "$tool" create -m lh5 ../cv.stx Résumé.txt >/dev/null)
  check "$tag, stowix.exe create stores Résumé.txt in UTF-8" \
    "$("$host/stowix" list --names "$work/cv.stx" | od -An -tx1 | tr -d ' \n')" "$(printf 'Résumé.txt\n' | od -An -tx1 | tr -d ' \n')"
  check "$tag, stowix.exe list writes UTF-8 to a pipe" "$(wine "$tool" list --names "$work/cafe.stx" | tr -d '\r')" "docs/café.txt"
  check "$tag, the stub's --list writes UTF-8 to a pipe" \
    "$(wine 'C:\Пользователь\Загрузки\setup.exe' --list 2>&1 | tr -d '\r' | grep -c ' Привет\.txt$' || true)" 1
  if command -v script >/dev/null; then
    # Wine's console draws with cursor movements: they go, the text stays.
    on_console() {
      script -qec "$(printf '%q ' "$src/scripts/wine-run" "$@")" /dev/null | tr -d '\r' | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g'
    }
    check "$tag, stowix.exe list on a console" \
      "$(on_console "$tool" list --names "$work/cafe.stx" | grep -cF 'docs/café.txt' || true)" 1
    check "$tag, the stub's --list on a console" \
      "$(on_console 'C:\Пользователь\Загрузки\setup.exe' --list | grep -cF 'Привет.txt' || true)" 1
  fi
done
unset LC_ALL
[ "$fail" -eq 0 ] && echo "all Unicode cases passed"
exit "$fail"
