#include "tools/stowix/stub_archive.h"

#include <algorithm>

#include "archive/archive_format.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "stub/payload_layout.h"

std::unique_ptr<payload::TBlobStream> ArchiveInStub(TStream& file, const std::string& name) {
    const int64_t size = file.Size();
    if (size >= TArchiveHeader::Size) {
        uint8_t sig[TArchiveHeader::SignatureBytes.size()] = {};
        file.SetPosition(0);
        file.ReadBuffer(sig, static_cast<int32_t>(sizeof sig));
        file.SetPosition(0);
        if (std::equal(std::begin(sig), std::end(sig), TArchiveHeader::SignatureBytes.begin())) return nullptr;
    }
    const payload::Layout l = payload::ReadLayout(file);
    file.SetPosition(0);
    if (l.Problem != payload::LayoutProblem::None) return nullptr;
    const payload::Blobs b = payload::LocateBlobs(l);
    if (!b.Problem.empty()) throw Exception(name + ": damaged setup stub: " + b.Problem);
    return std::make_unique<payload::TBlobStream>(file, b.ArchiveStart, b.ArchiveSize);
}
