#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
"""Checks that a program prints the notices of exactly what its link map shows.

    check_notices.py [--map MAP] NOTICES_DIR BUILD_DIR PROGRAM [RUNNER...]

The link map is MAP, by default PROGRAM.map (cmake/release.cmake asks the
linker for it).
Every file it took code from, whether an object file or an archive's member,
is looked up in PARTS below: a file from outside the build tree that no part
claims fails the check (a new static library needs its notice in notices/
and a line here), and so does a part the map shows whose notice the program
does not print, or a notice it prints for a part the map does not show.
Each printed notice must be its file's text unchanged. RUNNER runs PROGRAM
(wine-run for a Windows build).
"""

import os
import re
import subprocess
import sys

# part: the files of a link map that bring it (regular expressions on the
# path). Shared libraries are loaded from the system and bring no notice.
PARTS = {
    # header-only: its code is compiled into the seal
    "xxhash": [r"[(/]payload_seal\.cpp\.o(bj)?\)?$"],
    "gcc-runtime": [r"/libstdc\+\+\.a\(", r"/libsupc\+\+\.a\(", r"/libgcc\.a\(", r"/libgcc_eh\.a\(",
                    r"/crtbegin[ST]?\.o$", r"/crtend[ST]?\.o$"],
    "glibc-startup": [r"/[SM]?crt1\.o$", r"/crt[in]\.o$", r"/libc_nonshared\.a\("],
    "mingw-w64": [r"/x86_64-w64-mingw32/lib/crt2\.o$", r"/x86_64-w64-mingw32/lib/lib(?!pthread)[^/]*\.a\("],
    "winpthreads": [r"/x86_64-w64-mingw32/lib/libpthread\.a\("],
}


def used_files(map_text):
    """The object files and archive members the linker took code from."""
    files = set()
    # "Archive member included to satisfy reference by file (symbol)": one
    # "archive(member)" line per member, at the start of a line.
    head, _, rest = map_text.partition("\nMemory Configuration")
    for line in head.splitlines():
        m = re.match(r"^(\S+\.a\([^)]*\))", line)
        if m:
            files.add(m.group(1))
    # "LOAD file" lines: object files given to the linker itself.
    for line in rest.splitlines():
        m = re.match(r"^LOAD (\S+\.o(bj)?)$", line)
        if m:
            files.add(m.group(1))
    return files


def main():
    args = sys.argv[1:]
    map_file = None
    if args[:1] == ["--map"]:
        map_file, args = args[1], args[2:]
    notices_dir, build_dir, program = args[0:3]
    runner = args[3:]
    build_dir = os.path.realpath(build_dir)
    with open(map_file or program + ".map", encoding="utf-8", errors="replace") as f:
        files = used_files(f.read())
    shown, unknown = set(), []
    for path in sorted(files):
        parts = [p for p, patterns in PARTS.items() if any(re.search(r, path) for r in patterns)]
        shown.update(parts)
        inside = not os.path.isabs(path) or os.path.realpath(path.split("(")[0]).startswith(build_dir + os.sep)
        if not parts and not inside:
            unknown.append(path)
    out = subprocess.run(runner + [program, "--licenses"], capture_output=True, check=False)
    printed_text = out.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    failures = []
    if out.returncode != 0:
        failures.append(f"--licenses exited {out.returncode}: {out.stderr.decode(errors='replace')}")
    for path in unknown:
        failures.append(f"linked from outside the build, but no notice claims it: {path}")
    printed = set()
    for name in sorted(os.listdir(notices_dir)):
        if not name.endswith(".txt"):
            continue
        part = name[:-4]
        with open(os.path.join(notices_dir, name), encoding="utf-8") as f:
            text = f.read()
        if text in printed_text:
            printed.add(part)
        elif text.splitlines()[0] in printed_text:
            failures.append(f"the notice of {part} is printed, but not as notices/{name} has it")
            printed.add(part)
    for part in sorted(shown - printed):
        failures.append(f"the link map shows {part}, but its notice is not printed")
    for part in sorted(printed - shown):
        failures.append(f"the notice of {part} is printed, but the link map shows nothing of it")
    name = os.path.basename(program)
    print(f"{name}: link map shows {', '.join(sorted(shown)) or 'no third-party part'}")
    for f in failures:
        print(f"FAIL {name}: {f}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
