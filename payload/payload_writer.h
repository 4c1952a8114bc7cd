// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Writes a stub file front to back, as `stowix pack` does: the image, the
// texts and the two blobs through Write(), then Finish() adds the tail
// (payload_tail.h), the seal and the trailer. Seal version 2 takes records
// and pads the file to a multiple of 8; on a PE image it sets flag bit 0
// and, last of all, writes the PE CheckSum of the whole file into its
// field (the seal reads that field as zeros, so writing it last is safe).
// Version 1, for stubs that know no other, has no records and no padding
// and leaves the image as it is.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "payload/payload_layout.h"
#include "payload/payload_seal.h"
#include "payload/payload_tail.h"
#include "payload/pe_image.h"

namespace stowix {

class TStream;

namespace payload {

class PayloadWriter {
public:
    // `pe`: the image's PE fields (IsPe false for any other stub). The
    // output must be seekable when the checksum is written (version 2 on a
    // PE).
    PayloadWriter(TStream& out, int sealVersion, const PeFields& pe);
    ~PayloadWriter();
    PayloadWriter(const PayloadWriter&) = delete;
    PayloadWriter& operator=(const PayloadWriter&) = delete;

    void Write(const void* data, std::size_t n);
    // Raises Exception for a version 1 seal, a tag given twice or a tag
    // that is not four ASCII letters.
    void AddRecord(const RecordTag& tag, std::string bytes);
    void Finish(const Trailer& trailer);

    int64_t Written() const { return written_; }
    bool WritesChecksum() const { return version_ == 2 && pe_.HasSecurityEntry(); }

private:
    TStream& out_;
    int version_;
    PeFields pe_;
    SealDigest digest_;
    PeChecksum checksum_;
    std::vector<TailRecord> records_;
    int64_t written_ = 0;
    std::vector<uint8_t> copy_;
};

}  // namespace payload

}  // namespace stowix
