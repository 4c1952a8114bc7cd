// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/stub_archive.h"

#include <algorithm>
#include <string_view>

#include "archive/archive_format.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "payload/payload_layout.h"

namespace stowix {

// Tells a plain archive from a setup stub and finds the program the stub is to start.
// ArchiveInStub tries the archive signature first, then the stub layout, and hands back a view
// limited to the archive blob; SetupProgramIn works on the scan of an archive's entries.
std::unique_ptr<payload::TBlobStream> ArchiveInStub(TStream& file, const std::string& name) {
    const int64_t size = file.Size();
    if (size >= TArchiveHeader::Size) {
        uint8_t sig[TArchiveHeader::SignatureBytes.size()] = {};
        file.SetPosition(0);
        file.ReadBuffer(sig, static_cast<int32_t>(sizeof sig));
        file.SetPosition(0);
        // The signature at offset 0 marks a plain archive, so no stub layout is looked for.
        if (std::equal(std::begin(sig), std::end(sig), TArchiveHeader::SignatureBytes.begin())) return nullptr;
    }
    const payload::Layout l = payload::ReadLayout(file);
    file.SetPosition(0);
    // No readable layout means the file is not a stub, which is no error; a layout whose blobs
    // cannot be located is a damaged stub and raises below.
    if (l.Problem != payload::LayoutProblem::None) return nullptr;
    const payload::Blobs b = payload::LocateBlobs(l);
    if (!b.Problem.empty()) throw Exception(name + ": damaged setup stub: " + b.Problem);
    return std::make_unique<payload::TBlobStream>(file, b.ArchiveStart, b.ArchiveSize);
}

namespace {
// Folds only A to Z; other bytes must match exactly.
bool SameWithoutCase(std::string_view a, std::string_view b) {
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}
}  // namespace

// The order of names outranks exact case: "OXA_S32.EXE" is chosen over "oxa_s16.exe". Within one
// name, an exact spelling replaces an earlier inexact one, and the first of several inexact ones
// stays.
const ScannedEntry* SetupProgramIn(const ArchiveScan& scan) {
    for (const char* name : {"oxa_s32.exe", "oxa_s16.exe"}) {
        const ScannedEntry* found = nullptr;
        for (const ScannedEntry& e : scan.Entries)
            if (SameWithoutCase(e.Name.view(), name) && (!found || e.Name.view() == name)) found = &e;
        if (found) return found;
    }
    return nullptr;
}

bool SetupNameIsExact(const ScannedEntry& setup) {
    return setup.Name.view() == "oxa_s32.exe" || setup.Name.view() == "oxa_s16.exe";
}

}  // namespace stowix
