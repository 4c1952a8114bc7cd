// The setup stub's payload reader and its seal check: any file gives its
// layout or a named problem, and a seal state, never a crash or a read
// outside the file. The reader's files are built into this target directly
// (the fuzz build has no stub).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/streams.h"
#include "payload/payload_layout.cpp"
#include "payload/payload_seal.cpp"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream file(data, size);
    const payload::Layout l = payload::ReadLayout(file);
    if (l.Problem == payload::LayoutProblem::None) {
        // The texts lie inside the file, and so does where blob 1 begins.
        if (l.BlobStart > l.FileLength || l.TextsStart < 1) std::abort();
        for (int k = 1; k <= payload::kTextCount; ++k)
            if (l.Texts[static_cast<std::size_t>(k)].size() > 255) std::abort();
        (void)payload::ParseDecimal(l.Texts[9].view());
        (void)payload::ParseDecimal(l.Texts[10].view());
        const payload::Blobs b = payload::LocateBlobs(l);
        if (b.Problem.empty() && (b.End > b.TrailerAt || b.ArchiveStart + b.ArchiveSize > b.End)) std::abort();
    }
    const payload::SealCheck seal = payload::CheckSeal(file);
    if (seal.State == payload::SealState::Broken && seal.Why.empty()) std::abort();
    if (seal.State == payload::SealState::Intact && l.Problem != payload::LayoutProblem::None) std::abort();
    return 0;
}
