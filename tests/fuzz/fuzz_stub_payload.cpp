// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The setup stub's payload reader and its seal check: any file gives its
// layout or a named problem, and a seal state, never a crash or a read
// outside the file. The reader's files are built into this target directly
// (the fuzz build has no stub).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/streams.h"
#include "payload/payload_layout.cpp"
#include "payload/pe_image.cpp"
#include "payload/payload_tail.cpp"
#include "payload/payload_seal.cpp"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream file(data, size);
    const payload::Layout l = payload::ReadLayout(file);
    const auto length = static_cast<int64_t>(size);
    // The logical end lies in the file; a signature found ends it.
    if (l.End < 0 || l.End > length) std::abort();
    if (l.Signed.Present() && (l.Signed.Start != l.End || l.Signed.Start + l.Signed.Size != length)) std::abort();
    if (l.Problem == payload::LayoutProblem::None) {
        // The texts lie inside the file, and so does where blob 1 begins.
        if (l.BlobStart > l.End || l.TextsStart < 1) std::abort();
        for (int k = 1; k <= payload::kTextCount; ++k)
            if (l.Texts[static_cast<std::size_t>(k)].size() > 255) std::abort();
        (void)payload::ParseDecimal(l.Texts[9].view());
        (void)payload::ParseDecimal(l.Texts[10].view());
        const payload::Blobs b = payload::LocateBlobs(l);
        if (b.Problem.empty() && (b.End > b.TrailerAt || b.ArchiveStart + b.ArchiveSize > b.End)) std::abort();
    }
    const payload::SealCheck seal = payload::CheckSeal(file);
    if (seal.State == payload::SealState::Broken && seal.Why.empty()) std::abort();
    if (seal.State == payload::SealState::Intact) {
        if (l.Problem != payload::LayoutProblem::None) std::abort();
        if (seal.Version != 1 && seal.Version != 2) std::abort();
        if (seal.Version == 1 && !seal.Records.empty()) std::abort();
        // The records lie in the tail, each tag once.
        int64_t bytes = 0;
        for (std::size_t i = 0; i < seal.Records.size(); ++i) {
            if (!payload::IsRecordTag(seal.Records[i].Tag)) std::abort();
            for (std::size_t j = 0; j < i; ++j)
                if (seal.Records[j].Tag == seal.Records[i].Tag) std::abort();
            bytes += payload::kRecordHeaderSize + static_cast<int64_t>(seal.Records[i].Bytes.size());
        }
        if (bytes > l.End) std::abort();
    }
    if (seal.State == payload::SealState::Absent && !seal.Digest.empty()) std::abort();
    return 0;
}
