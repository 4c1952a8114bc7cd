#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
"""The resources of a Windows program, read from its PE file by a small
reader of our own: check_resources.py FILE SUBSYSTEM LEVEL NAME VERSION

SUBSYSTEM is 2 (a GUI program) or 3 (a console program), LEVEL the
execution level the manifest must ask for, NAME the OriginalFilename and
VERSION the product version VERSIONINFO must give. The manifest must be
well-formed XML with the execution level, Windows 7 to 11 as supported
systems, per-monitor DPI awareness (PerMonitorV2 with PerMonitor behind
it), long-path awareness and the Common Controls 6 dependency."""
import struct
import sys
import xml.etree.ElementTree as ET

ASM1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
WS2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WS2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SUPPORTED = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


def pe_resources(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "no PE signature"
    sections, opt_size = struct.unpack_from("<HxxxxxxxxxxxxH", data, pe + 6)
    opt = pe + 24
    plus = struct.unpack_from("<H", data, opt)[0] == 0x20B
    subsystem = struct.unpack_from("<H", data, opt + 68)[0]
    rsrc_rva = struct.unpack_from("<I", data, opt + (112 if plus else 96) + 16)[0]
    table = []
    for i in range(sections):
        s = opt + opt_size + 40 * i
        vsize, vaddr, rsize, raw = struct.unpack_from("<IIII", data, s + 8)
        table.append((vaddr, min(vsize, rsize), raw))

    def offset(rva):
        for vaddr, span, raw in table:
            if vaddr <= rva < vaddr + span:
                return raw + rva - vaddr
        raise ValueError("address %#x lies in no section" % rva)

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for rtype, t in entries(0):
        for _, n in entries(t & 0x7FFFFFFF):
            for _, leaf in entries(n & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found.setdefault(rtype, data[offset(rva):offset(rva) + size])
    return subsystem, found


def version_strings(block):
    """The String values of a VERSIONINFO block, by key."""
    strings = {}

    def walk(at, end, depth):
        while at + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", block, at)
            if length < 6:
                return
            key_end = at + 6
            while block[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = block[at + 6:key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) // 4 * 4
            value_bytes = value_length * 2 if kind == 1 else value_length
            if depth == 3:
                strings[key] = block[value_at:value_at + value_bytes].decode("utf-16-le").rstrip("\0")
            else:
                walk((value_at + value_bytes + 3) // 4 * 4, at + length, depth + 1)
            at = (at + length + 3) // 4 * 4

    walk(0, len(block), 0)
    return strings


def main():
    path, subsystem, level, name, version = sys.argv[1:6]
    data = open(path, "rb").read()
    got_subsystem, found = pe_resources(data)
    problems = []
    if got_subsystem != int(subsystem):
        problems.append("subsystem %d, not %s" % (got_subsystem, subsystem))
    strings = version_strings(found.get(16, b""))
    for key, want in (("OriginalFilename", name), ("ProductVersion", version), ("FileVersion", version),
                      ("ProductName", "stowix")):
        if strings.get(key) != want:
            problems.append("VERSIONINFO %s is %r, not %r" % (key, strings.get(key), want))
    if not strings.get("FileDescription"):
        problems.append("VERSIONINFO has no FileDescription")
    try:
        root = ET.fromstring(found[24])
    except KeyError:
        problems.append("no manifest")
        root = None
    except ET.ParseError as e:
        problems.append("the manifest is no well-formed XML: %s" % e)
        root = None
    if root is not None:
        def one(path_, what):
            node = root.find(path_)
            if node is None:
                problems.append("the manifest has no " + what)
            return node
        node = one("%strustInfo/%ssecurity/%srequestedPrivileges/%srequestedExecutionLevel" % ((ASM3,) * 4),
                   "requestedExecutionLevel")
        if node is not None and (node.get("level"), node.get("uiAccess")) != (level, "false"):
            problems.append("execution level %r uiAccess %r" % (node.get("level"), node.get("uiAccess")))
        ids = {n.get("Id") for n in root.iter(COMPAT + "supportedOS")}
        if ids != set(SUPPORTED):
            problems.append("supportedOS %s, not Windows 7 to 11" % sorted(ids))
        settings = "%sapplication/%swindowsSettings/" % (ASM3, ASM3)
        for path_, want in ((settings + WS2016 + "dpiAwareness", "PerMonitorV2, PerMonitor"),
                            (settings + WS2005 + "dpiAware", "true/pm"),
                            (settings + WS2016 + "longPathAware", "true")):
            node = one(path_, path_.rsplit("}", 1)[1])
            if node is not None and (node.text or "").strip() != want:
                problems.append("%s is %r, not %r" % (path_.rsplit("}", 1)[1], node.text, want))
        controls = [n for n in root.iter(ASM1 + "assemblyIdentity")
                    if n.get("name") == "Microsoft.Windows.Common-Controls"]
        if not controls or controls[0].get("version") != "6.0.0.0" or \
                controls[0].get("publicKeyToken") != "6595b64144ccf1df":
            problems.append("no dependency on Common Controls 6")
    for p in problems:
        print("FAIL %s: %s" % (path, p))
    if not problems:
        print("ok   %s: subsystem %s, %s %s, level %s, manifest well-formed with its elements"
              % (path, subsystem, name, version, level))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
