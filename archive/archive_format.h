// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The archive's byte layout: a 21-byte archive header, then per entry a
// 25-byte entry header, the stored name and the stored data. Everything is
// little-endian; the headers are (de)serialised field by field, never by
// copying a struct.

#include <array>
#include <cstdint>

namespace stowix {

struct TArchiveHeader {
    static constexpr int Size = 21;
    static constexpr std::array<uint8_t, 5> SignatureBytes = {'K', 'A', 'V', 'O', 0x1A};

    std::array<uint8_t, 5> Signature{};
    std::array<char, 3> CompressID{};
    int32_t TotalSize = 0;
    uint8_t ArchiveType = 0;
    std::array<uint8_t, 4> Reserved{};
    int32_t Locked = 0;

    std::array<uint8_t, Size> Pack() const;
    static TArchiveHeader Unpack(const std::array<uint8_t, Size>& bytes);
};

struct TEntryHeader {
    static constexpr int Size = 25;

    int16_t NameLength = 0;
    int32_t DateTime = 0;
    uint16_t Attributes = 0;
    int32_t ExpandedSize = 0;
    int32_t CompressedSize = 0;
    uint8_t Method = 0;
    int32_t Checksum = 0;
    int32_t Locked = 0;

    std::array<uint8_t, Size> Pack() const;
    static TEntryHeader Unpack(const std::array<uint8_t, Size>& bytes);

    // A folder entry stands for a folder that holds nothing: the directory
    // attribute (0x10) and no data. Readers that do not know such entries
    // make an empty file of the name, which is harmless: no entry lies
    // below a folder stored this way.
    static constexpr uint16_t FolderAttribute = 0x10;
    bool IsFolder() const { return (Attributes & FolderAttribute) != 0 && ExpandedSize == 0; }
};

}  // namespace stowix
