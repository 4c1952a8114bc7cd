// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What the pack tests pack: a stub image of any build, an archive holding a
// setup program, a data file; and the stub file pack makes of them.

#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "payload/payload_layout.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace packtest {
using testsupport::Bytes;
using testsupport::ScratchDir;
using testsupport::StowixPath;
using testsupport::WriteFile;

// An archive of the named files (their names as contents), in memory.
inline Bytes ArchiveOf(const std::vector<std::string>& names, int32_t key = 0) {
    TStowix c;
    c.Key = key;
    TMemoryStream out;
    TArchiveWriter w(c, out, MethodLZH);
    for (const auto& name : names) {
        const std::string body = "#!/bin/sh\n# " + name + "\n" + std::string(200, 'x') + "\n";
        TMemoryStream in(body.data(), body.size());
        w.AddStream(in, static_cast<int64_t>(body.size()), name, MethodLZH, 0x5A8C6000, 0x20);
    }
    w.Finish();
    return out.Bytes();
}

struct PackInputs {
    ScratchDir dir;
    std::string stub = dir / "image.bin", archive = dir / "a.arc", data = dir / "d.bin", out = dir / "setup.exe";
    PackInputs() {
        WriteFile(stub, testsupport::WithStubMarker(Bytes(1234, 'S')));
        WriteFile(archive, ArchiveOf({"oxa_s32.exe", "oxa.txt"}));
        WriteFile(data, Bytes(300, 'D'));
    }
    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        std::vector<std::string> a = {StowixPath(), "pack", "-o", out, "--archive", archive, "--data", data,
                                      "--stub", stub};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};

inline payload::Layout LayoutOf(const std::string& path) {
    TFileStream f(path, TFileStream::fmOpenRead);
    return payload::ReadLayout(f);
}

}  // namespace packtest

}  // namespace stowix
