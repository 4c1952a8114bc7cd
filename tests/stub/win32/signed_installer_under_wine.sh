#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# A packed presetup.exe signed with Authenticode after packing, under Wine:
#   signed_installer_under_wine.sh PRESETUP_EXE STOWIX_EXE SETUP_PROGRAM_EXE LINUX_BIN_DIR SOURCE_DIR
# The installer is packed with the Linux tool and signed with osslsigncode
# under a test certificate that openssl makes here. Then:
#   1. osslsigncode verify passes; the signed installer runs --yes to its
#      setup program, --check says the seal is intact and names the
#      signature, and so do stowix info and stowix.exe info;
#   2. a second signature nested in the first (sign -nest) does the same;
#   3. the signature taken out (extract-signature) and put back onto the
#      packed file (attach-signature) gives the signed file again;
#   4. a payload byte flipped after signing fails both the verification and
#      the seal, and the installer starts nothing;
#   5. remove-signature gives back the packed file byte for byte.
# Prints what it checks; exits 77 when a tool it needs is missing.
set -euo pipefail
stub=$1 tool=$2 setup=$3 host=$4 src=$5
skip() { echo "skipped: $*"; exit 77; }
[ -x "$host/stowix" ] || skip "no Linux stowix in '$host'"
for t in osslsigncode openssl; do command -v "$t" >/dev/null || skip "$t is not installed"; done
wine() { "$src/scripts/wine-run" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {
  local what=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then echo "ok   $what: $got"; else echo "FAIL $what: got '$got', want '$want'"; fail=1; fi
}
has() { grep -qF -- "$2" "$1" && echo yes || { sed 's/^/     | /' "$1"; echo no; }; }

mkdir "$work/payload"
cp "$setup" "$work/payload/oxa_s32.exe"
printf 'notes\n' > "$work/payload/oxa.txt"
(cd "$work/payload" && "$host/stowix" create -m lh5 "$work/payload.arc" oxa_s32.exe oxa.txt >/dev/null)
printf 'data file\n' > "$work/data.bin"
packed="$work/setup.exe"
"$host/stowix" pack -o "$packed" --archive "$work/payload.arc" --data "$work/data.bin" --stub "$stub"
check "packed length a multiple of 8" "$(( $(stat -c %s "$packed") % 8 ))" 0

# A test certificate of our own, and the signer's runs.
openssl req -x509 -newkey rsa:2048 -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 -nodes \
  -subj "/CN=stowix test signer" 2>/dev/null
sign=(osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n "stowix test" -h sha256)
verify() { osslsigncode verify -CAfile "$work/cert.pem" "$1" >"$work/verify.txt" 2>&1 && echo passes || echo fails; }
"${sign[@]}" -in "$packed" -out "$work/signed.exe" >/dev/null
"${sign[@]}" -nest -in "$work/signed.exe" -out "$work/nested.exe" >/dev/null
osslsigncode extract-signature -in "$work/signed.exe" -out "$work/signature.der" >/dev/null
osslsigncode attach-signature -sigin "$work/signature.der" -CAfile "$work/cert.pem" -in "$packed" \
  -out "$work/attached.exe" >/dev/null
check "attach-signature gives the signed file" "$(cmp -s "$work/attached.exe" "$work/signed.exe" && echo same || echo different)" same

report="$work/report.txt"
export STOWIX_SETUP_REPORT="Z:${report//\//\\}"
runs() {  # runs FILE: --yes to the setup program, whose status (5) comes back
  local status=0
  rm -f "$report"
  STOWIX_SETUP_EXIT=5 wine "$1" --yes >"$work/run.txt" 2>&1 || status=$?
  echo "$status $([ -f "$report" ] && echo ran || echo 'did not run')"
}
for f in signed nested attached; do
  file="$work/$f.exe"
  check "$f: osslsigncode verify" "$(verify "$file")" passes
  check "$f: --yes" "$(runs "$file")" "5 ran"
  status=0; wine "$file" --check >"$work/check.txt" 2>&1 || status=$?
  check "$f: --check" "$status" 0
  check "$f: --check finds the seal intact" "$(has "$work/check.txt" "seal:     intact (version 2")" yes
  check "$f: --check names the signature" "$(has "$work/check.txt" "signature: present (offset $(stat -c %s "$packed"), size")" yes
done
check "nested: two signatures" "$(osslsigncode verify -CAfile "$work/cert.pem" "$work/nested.exe" 2>&1 | sed -n 's/^Number of verified signatures: //p')" 2
"$host/stowix" info "$work/signed.exe" >"$work/info.txt" 2>&1 || true
check "stowix info names the signature" "$(has "$work/info.txt" "signature:   present (offset $(stat -c %s "$packed")")" yes
check "stowix info: the seal holds" "$(has "$work/info.txt" "status:      well-formed")" yes
wine "$tool" info "$work/signed.exe" >"$work/info-exe.txt" 2>&1 || true
check "stowix.exe info names the signature" "$(has "$work/info-exe.txt" "not verified here")" yes

# 4. Tampered with after signing.
cp "$work/signed.exe" "$work/tampered.exe"
printf 'X' | dd of="$work/tampered.exe" bs=1 seek=$(( $(stat -c %s "$stub") + 3000 )) conv=notrunc status=none
check "tampered: osslsigncode verify" "$(verify "$work/tampered.exe")" fails
status=0; wine "$work/tampered.exe" --check >"$work/check.txt" 2>&1 || status=$?
check "tampered: --check fails" "$status" 1
check "tampered: the seal does not hold" "$(has "$work/check.txt" "the seal does not hold")" yes
check "tampered: --yes starts nothing" "$(runs "$work/tampered.exe")" "1 did not run"
check "tampered: the run says why" "$(has "$work/run.txt" "the seal does not hold")" yes

# 5. The signature removed.
osslsigncode remove-signature -in "$work/signed.exe" -out "$work/unsigned.exe" >/dev/null
check "remove-signature gives the packed file" "$(cmp -s "$work/unsigned.exe" "$packed" && echo same || echo different)" same
exit $fail
