// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/payload_tail.h"

#include <cstring>
#include <exception>

#include "payload/payload_layout.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace stowix {

namespace payload {
namespace {
// Finds a seal by its fixed distance from the logical end, and converts the tail in front of it
// between bytes and records. FindSeal only copies out stored fields, and ParseRecords reports
// malformed input as text in Problem, whereas EncodeTail throws. ParseRecords and EncodeTail must
// agree on the record header, a tag followed by a little-endian length, and on zero padding
// shorter than such a header.
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The bytes [at, at + n) of the file, or false when they are not all there.
bool ReadAt(TStream& file, int64_t at, uint8_t* into, int n) {
    // The offset is negative when the file is shorter than the seal being looked for; that counts
    // as no seal.
    if (at < 0) return false;
    file.SetPosition(at);
    return file.Read(into, n) == n;
}
}  // namespace

FoundSeal FindSeal(TStream& file, int64_t logicalEnd) {
    FoundSeal s;
    try {
        uint8_t b[kSealV2Size];
        const int64_t v2 = logicalEnd - kTrailerSize - kSealV2Size;
        // Version 2 is tried first. With a logical end of 1000 it would start at 964, and a
        // version 1 seal at 971.
        if (ReadAt(file, v2, b, kSealV2Size) && std::memcmp(b, kSealMagic, kSealMagicSize) == 0 && b[8] == 2) {
            s.Version = 2;
            s.At = v2;
            s.Algorithm = b[9];
            s.Flags = b[10];
            s.Reserved = b[11];
            s.TailLength = Le32(b + 12);
            std::memcpy(s.Digest.data(), b + kSealV2DigestAt, kSealDigestSize);
            return s;
        }
        const int64_t v1 = logicalEnd - kTrailerSize - kSealV1Size;
        // Version 1 has no version byte: byte 8 is already the algorithm, and the digest follows
        // at byte 9.
        if (ReadAt(file, v1, b, kSealV1Size) && std::memcmp(b, kSealMagic, kSealMagicSize) == 0 &&
            b[8] == kSealXxh3_128) {
            s.Version = 1;
            s.At = v1;
            s.Algorithm = b[8];
            std::memcpy(s.Digest.data(), b + 9, kSealDigestSize);
        }
    } catch (const std::exception&) {
        return FoundSeal{};
    }
    return s;
}

bool IsRecordTag(const RecordTag& tag) {
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative, so below
    // 0x20, or above 0x7E.
    for (char c : tag)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string TagText(const RecordTag& tag) { return std::string(tag.data(), tag.size()); }

const TailRecord* FindRecord(const std::vector<TailRecord>& records, const RecordTag& tag) {
    for (const TailRecord& r : records)
        if (r.Tag == tag) return &r;
    return nullptr;
}

ParsedRecords ParseRecords(const std::string& tail) {
    ParsedRecords out;
    const auto* p = reinterpret_cast<const uint8_t*>(tail.data());
    std::size_t at = 0;
    // A record needs its 8-byte header, padding is at most 7 bytes: what
    // can hold a header is a record.
    while (tail.size() - at >= static_cast<std::size_t>(kRecordHeaderSize)) {
        TailRecord r;
        std::memcpy(r.Tag.data(), p + at, 4);
        const uint32_t length = Le32(p + at + 4);
        const std::string where = "the record at tail offset " + std::to_string(at);
        if (!IsRecordTag(r.Tag)) {
            out.Problem = where + " has no tag of four ASCII letters";
            return out;
        }
        // The loop condition guarantees that a whole header is left, so the subtraction cannot
        // wrap. With 20 bytes left, a length of 12 fits and 13 does not.
        if (length > tail.size() - at - kRecordHeaderSize) {
            out.Problem = where + " (" + TagText(r.Tag) + ", " + std::to_string(length) + " bytes) runs past the seal";
            return out;
        }
        if (FindRecord(out.Records, r.Tag)) {
            out.Problem = "the tail holds record " + TagText(r.Tag) + " twice";
            return out;
        }
        r.Bytes.assign(tail, at + kRecordHeaderSize, length);
        at += kRecordHeaderSize + length;
        out.Records.push_back(std::move(r));
    }
    // At most 7 bytes are left here, too few for a header, so they can only be padding.
    for (; at < tail.size(); ++at)
        if (tail[at] != '\0') {
            out.Problem = "the padding in front of the seal is not zeros";
            return out;
        }
    return out;
}

std::string EncodeTail(const std::vector<TailRecord>& records, int64_t lengthBefore, int64_t lengthAfter) {
    std::string out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TailRecord& r = records[i];
        if (!IsRecordTag(r.Tag)) throw Exception("a payload record's tag must be four ASCII letters");
        for (std::size_t j = 0; j < i; ++j)
            if (records[j].Tag == r.Tag) throw Exception("the payload holds record " + TagText(r.Tag) + " twice");
        // The limit leaves room for the header: the reader adds header size and length in 32 bits,
        // and a greater length would wrap that sum.
        if (r.Bytes.size() > 0xFFFFFFFFu - kRecordHeaderSize)
            throw Exception("the payload record " + TagText(r.Tag) + " is larger than 4 GiB");
        out.append(r.Tag.data(), r.Tag.size());
        PutLe32(out, static_cast<uint32_t>(r.Bytes.size()));
        out += r.Bytes;
    }
    const int64_t total = lengthBefore + static_cast<int64_t>(out.size()) + lengthAfter;
    // The outer remainder turns a full 8 into 0. A total of 1005 gets 3 zero bytes, and a total of
    // 1000 gets none.
    out.append(static_cast<std::size_t>((kPadTo - total % kPadTo) % kPadTo), '\0');
    return out;
}

}  // namespace payload

}  // namespace stowix
