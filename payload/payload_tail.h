// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The payload's tail: what lies between the end of blob 2 (where texts 9 and
// 10 put it) and the trailer, in this order: records, padding, seal. A
// reader that knows only the texts and blobs never looks here.
//
// Records: zero or more, each a tag (4 printable ASCII bytes), a length (4 bytes,
// little-endian) and that many bytes; a reader skips a tag it does not
// know, and a tail holds each tag at most once.
//   LICE  the licence text, UTF-8
// Padding: 0 to 7 zero bytes, so that the file's length is a multiple of 8
// (a signer then adds none, and removing the signature gives the packed
// file back).
//
// The seal, version 2 (32 bytes):
//   offset  size  contents
//   0       8     the magic "StwxSeal"
//   8       1     the version, 2
//   9       1     the digest's algorithm: 1 = XXH3-128 (xxHash)
//   10      1     flags; bit 0: the PE CheckSum field and the security
//                 directory entry are read as zeros (a signer rewrites them)
//   11      1     0
//   12      4     the tail's length (records and padding), little-endian
//   16      16    the digest, most significant byte first (canonical form)
// The digest covers every byte of the file in front of the digest field
// (the PE fields zeroed when bit 0 is set) and then the trailer's four
// bytes.
//
// The seal, version 1 (25 bytes, written by packers before 1.1.0; no
// records, no padding):
//   0       8     the magic "StwxSeal"
//   8       1     the digest's algorithm, 1
//   9       16    the digest of every byte in front of the seal and then the
//                 trailer
//
// Which seal: one is present when the magic stands 36 bytes before the
// logical end with version byte 2, or else 29 bytes before it with
// algorithm byte 1. Whether it holds is payload_seal.h's business.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stowix {

class TStream;

namespace payload {

constexpr int kSealMagicSize = 8;
constexpr char kSealMagic[kSealMagicSize + 1] = "StwxSeal";
constexpr uint8_t kSealXxh3_128 = 1;
constexpr int kSealDigestSize = 16;
constexpr int kSealV1Size = 25;
constexpr int kSealV2Size = 32;
constexpr int kSealV2DigestAt = 16;
constexpr uint8_t kSealFlagPeFields = 0x01;
constexpr int kRecordHeaderSize = 8;
constexpr int kPadTo = 8;

using RecordTag = std::array<char, 4>;
constexpr RecordTag kLicenceTag = {'L', 'I', 'C', 'E'};

struct TailRecord {
    RecordTag Tag{};
    std::string Bytes;
};

// The seal found in front of a trailer that ends at `logicalEnd`; Version 0
// when none is present. The fields are as stored: whether they make sense
// is for the check.
struct FoundSeal {
    int Version = 0;
    int64_t At = 0;  // where the seal starts
    uint8_t Algorithm = 0;
    uint8_t Flags = 0;
    uint8_t Reserved = 0;
    uint32_t TailLength = 0;
    std::array<uint8_t, kSealDigestSize> Digest{};
    // Where the tail begins (= where blob 2 must end).
    int64_t TailStart() const { return At - (Version == 2 ? int64_t{TailLength} : 0); }
};

// Never raises; a file too short for either seal has none.
FoundSeal FindSeal(TStream& file, int64_t logicalEnd);

// The records of a tail (records, then padding), or why they are not.
struct ParsedRecords {
    std::vector<TailRecord> Records;
    std::string Problem;  // empty when the tail is well-formed
};
ParsedRecords ParseRecords(const std::string& tail);

// The first record with the tag, or nothing.
const TailRecord* FindRecord(const std::vector<TailRecord>& records, const RecordTag& tag);

// A tag is four printable ASCII bytes (space included; no control byte).
bool IsRecordTag(const RecordTag& tag);
std::string TagText(const RecordTag& tag);

// The records as stored, each tag once (raises Exception for a repeated or
// malformed tag, or a record past the 32-bit length), followed by the
// padding that brings a file of `lengthBefore` bytes plus the records plus
// `lengthAfter` bytes to a multiple of 8.
std::string EncodeTail(const std::vector<TailRecord>& records, int64_t lengthBefore, int64_t lengthAfter);

}  // namespace payload

}  // namespace stowix
