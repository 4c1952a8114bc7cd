// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/payload_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace stowix {

namespace payload {

// Streams the file out while keeping running sums over it, so nothing has to be read back. Write()
// passes each chunk to the PE checksum, the output and the seal digest, and counts it in written_,
// which doubles as the file offset. AddRecord() only queues, so records must be added before
// Finish(), which is called once and last. The digest is built with a pointer to pe_, which is
// therefore declared before it.
PayloadWriter::PayloadWriter(TStream& out, int sealVersion, const PeFields& pe)
    : out_(out),
      version_(sealVersion),
      pe_(pe),
      digest_(sealVersion == 2 && pe.HasSecurityEntry() ? &pe_ : nullptr) {
    if (version_ != 1 && version_ != 2) throw Exception("unknown seal version " + std::to_string(version_));
}

PayloadWriter::~PayloadWriter() = default;

void PayloadWriter::Write(const void* data, std::size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (WritesChecksum()) {
        // The CheckSum field is written as zeros now and filled in last.
        const int64_t from = written_, to = written_ + static_cast<int64_t>(n);
        // [a, b) is where this chunk meets the field, in file offsets. With the field at 216 and
        // 100 bytes written from offset 200, a is 216 and b is 220, so bytes 16 to 19 of the copy
        // become zeros.
        const int64_t a = std::max(from, pe_.CheckSumAt), b = std::min(to, pe_.CheckSumAt + kPeCheckSumSize);
        if (a < b) {
            copy_.assign(bytes, bytes + n);
            std::fill(copy_.begin() + (a - from), copy_.begin() + (b - from), uint8_t{0});
            bytes = copy_.data();
        }
        checksum_.Update(bytes, n);
    }
    for (std::size_t done = 0; done < n;) {
        // WriteBuffer gets a 32-bit count, so a larger chunk goes out in pieces of at most 1 GiB.
        const auto part = static_cast<int32_t>(std::min<std::size_t>(n - done, 1 << 30));
        out_.WriteBuffer(bytes + done, part);
        done += static_cast<std::size_t>(part);
    }
    digest_.Update(bytes, n);
    written_ += static_cast<int64_t>(n);
}

void PayloadWriter::AddRecord(const RecordTag& tag, std::string bytes) {
    if (version_ == 1) throw Exception("a version 1 seal carries no records");
    if (!IsRecordTag(tag)) throw Exception("a payload record's tag must be four ASCII letters");
    if (FindRecord(records_, tag)) throw Exception("the payload holds record " + TagText(tag) + " twice");
    records_.push_back({tag, std::move(bytes)});
}

void PayloadWriter::Finish(const Trailer& trailer) {
    const uint8_t trailerBytes[kTrailerSize] = {trailer.B0, trailer.B1, trailer.B2, trailer.Check};
    if (version_ == 1) {
        // The trailer is hashed ahead of its place in the file; the seal's own bytes stay out of
        // the digest.
        digest_.Update(trailerBytes, kTrailerSize);
        const SealDigestBytes d = digest_.Finish();
        uint8_t seal[kSealV1Size];
        std::memcpy(seal, kSealMagic, kSealMagicSize);
        seal[8] = kSealXxh3_128;
        std::memcpy(seal + 9, d.data(), kSealDigestSize);
        out_.WriteBuffer(seal, kSealV1Size);
        out_.WriteBuffer(trailerBytes, kTrailerSize);
        written_ += kSealV1Size + kTrailerSize;
        return;
    }
    // Encoded before Finish() writes anything, so a tail that is too long throws with the output
    // unchanged.
    const std::string tail = EncodeTail(records_, written_, kSealV2Size + kTrailerSize);
    if (static_cast<int64_t>(tail.size()) > kMaxTailLength)
        throw Exception("the payload's records take more than " + std::to_string(kMaxTailLength) + " bytes");
    Write(tail.data(), tail.size());
    uint8_t head[kSealV2DigestAt];
    std::memcpy(head, kSealMagic, kSealMagicSize);
    head[8] = 2;
    head[9] = kSealXxh3_128;
    head[10] = pe_.HasSecurityEntry() ? kSealFlagPeFields : 0;
    head[11] = 0;
    // Little-endian: a tail of 300 bytes is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) head[12 + i] = static_cast<uint8_t>((tail.size() >> (8 * i)) & 0xFF);
    Write(head, sizeof head);
    // The digest covers what is in front of it, then the trailer; the
    // checksum everything as it lies in the file.
    SealDigest& d = digest_;
    d.Update(trailerBytes, kTrailerSize);
    const SealDigestBytes digest = d.Finish();
    if (WritesChecksum()) {
        checksum_.Update(digest.data(), digest.size());
        checksum_.Update(trailerBytes, kTrailerSize);
    }
    // These bypass Write(), which would feed the finished digest and count them in the checksum
    // again.
    out_.WriteBuffer(digest.data(), kSealDigestSize);
    out_.WriteBuffer(trailerBytes, kTrailerSize);
    written_ += kSealDigestSize + kTrailerSize;
    if (WritesChecksum()) {
        const uint32_t sum = checksum_.Finish();
        const uint8_t field[kPeCheckSumSize] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8),
                                                static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24)};
        // Positions are absolute, so the output must have begun at offset 0. written_ does not
        // grow, as these bytes replace zeros, and it leads back to the end.
        out_.SetPosition(pe_.CheckSumAt);
        out_.WriteBuffer(field, kPeCheckSumSize);
        out_.SetPosition(written_);
    }
}

}  // namespace payload

}  // namespace stowix
