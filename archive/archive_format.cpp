// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/archive_format.h"

#include <algorithm>

namespace stowix {

namespace {
// Converts the archive and entry headers to and from fixed byte arrays, lowest byte first whatever
// the byte order of the host. Pack and Unpack repeat the same offsets by hand, so a field moved in
// one must move in the other, or headers no longer survive the round trip. Neither checks a value:
// signature, archive type and name length are judged by the code that reads the headers.
template <std::size_t N>
void Put32(std::array<uint8_t, N>& b, std::size_t at, int32_t v) {
    // Shifting the unsigned copy keeps the bit pattern of negative values: -2 is written as FE FF
    // FF FF, and Get32 turns those bytes back into -2.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
template <std::size_t N>
void Put16(std::array<uint8_t, N>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
template <std::size_t N>
int32_t Get32(const std::array<uint8_t, N>& b, std::size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return static_cast<int32_t>(u);
}
template <std::size_t N>
uint16_t Get16(const std::array<uint8_t, N>& b, std::size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
}  // namespace

std::array<uint8_t, TArchiveHeader::Size> TArchiveHeader::Pack() const {
    std::array<uint8_t, Size> b{};
    std::copy(Signature.begin(), Signature.end(), b.begin());
    // The signature fills bytes 0 to 4, so the ID starts at 5, TotalSize at 8, the type at 12,
    // Reserved at 13 and Locked at 17, which ends at 21 bytes.
    for (int i = 0; i < 3; ++i) b[5 + i] = static_cast<uint8_t>(CompressID[i]);
    Put32(b, 8, TotalSize);
    b[12] = ArchiveType;
    std::copy(Reserved.begin(), Reserved.end(), b.begin() + 13);
    Put32(b, 17, Locked);
    return b;
}

TArchiveHeader TArchiveHeader::Unpack(const std::array<uint8_t, Size>& b) {
    TArchiveHeader h;
    std::copy(b.begin(), b.begin() + 5, h.Signature.begin());
    for (int i = 0; i < 3; ++i) h.CompressID[i] = static_cast<char>(b[5 + i]);
    h.TotalSize = Get32(b, 8);
    h.ArchiveType = b[12];
    std::copy(b.begin() + 13, b.begin() + 17, h.Reserved.begin());
    h.Locked = Get32(b, 17);
    return h;
}

std::array<uint8_t, TEntryHeader::Size> TEntryHeader::Pack() const {
    std::array<uint8_t, Size> b{};
    Put16(b, 0, static_cast<uint16_t>(NameLength));
    Put32(b, 2, DateTime);
    Put16(b, 6, Attributes);
    Put32(b, 8, ExpandedSize);
    Put32(b, 12, CompressedSize);
    b[16] = Method;
    Put32(b, 17, Checksum);
    Put32(b, 21, Locked);
    return b;
}

TEntryHeader TEntryHeader::Unpack(const std::array<uint8_t, Size>& b) {
    TEntryHeader e;
    // Taken as signed, so the bytes FF FF become -1, which ReadEntryHeader refuses as a name
    // length.
    e.NameLength = static_cast<int16_t>(Get16(b, 0));
    e.DateTime = Get32(b, 2);
    e.Attributes = Get16(b, 6);
    e.ExpandedSize = Get32(b, 8);
    e.CompressedSize = Get32(b, 12);
    e.Method = b[16];
    e.Checksum = Get32(b, 17);
    e.Locked = Get32(b, 21);
    return e;
}

}  // namespace stowix
