// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Stub files for the payload tests: the fixture's files with a tail and a
// seal added as `stowix pack` writes them.

#include <cstring>
#include <vector>

#include "payload/payload_writer.h"
#include "platform/rtl/streams.h"
#include "tests/payload/fake_pe.h"
#include "tests/stub/stub_fixture.h"

namespace stowix {

namespace stubtest {

// The file (image, texts, blobs, trailer) written again through the
// payload writer: records, padding, a seal of the version, the trailer.
// `pe` as the writer takes it (by default: read from the file).
inline Bytes Sealed(const Bytes& file, int version = 2, const std::vector<payload::TailRecord>& records = {},
                    const payload::PeFields* pe = nullptr) {
    TMemoryStream in(file.data(), file.size());
    const payload::PeFields fields = pe ? *pe : payload::ReadPeFields(in);
    TMemoryStream out;
    payload::PayloadWriter w(out, version, fields);
    for (const auto& r : records) w.AddRecord(r.Tag, r.Bytes);
    w.Write(file.data(), file.size() - payload::kTrailerSize);
    const auto* t = file.data() + file.size() - payload::kTrailerSize;
    w.Finish(payload::Trailer{t[0], t[1], t[2], t[3]});
    return out.Bytes();
}

}  // namespace stubtest

}  // namespace stowix
