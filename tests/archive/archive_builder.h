// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Small archives for the driver and writer tests, made in memory with the
// archive writer; fields can be patched afterwards to make bad ones.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace archivetest {

using testsupport::Bytes;

struct Item {
    std::string Name;
    Bytes Data;
    uint8_t Method = MethodRLE;
    uint16_t Attributes = 0x20;
    int32_t DateTime = 0x2D4E6B2F;  // 2002-10-14 13:25:30
};

struct Built {
    Bytes Archive;
    std::vector<TWriterEntry> Entries;
    std::vector<std::size_t> HeaderOffsets;  // of each entry header
};

inline Built Build(const std::vector<Item>& items, int32_t key = 0, bool scramble = true) {
    TStowix c;
    c.Key = key;
    TMemoryStream out;
    TArchiveWriter w(c, out, MethodRLE);
    w.ScrambleLocked = scramble;
    Built b;
    for (const Item& it : items) {
        b.HeaderOffsets.push_back(static_cast<std::size_t>(out.Position()));
        TMemoryStream src(it.Data);
        b.Entries.push_back(w.AddStream(src, static_cast<int64_t>(it.Data.size()), it.Name, it.Method, it.DateTime,
                                        it.Attributes));
    }
    w.Finish();
    b.Archive = out.Bytes();
    return b;
}

inline void Put32(Bytes& b, std::size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
inline int32_t Get32(const Bytes& b, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(v);
}

// Offsets of fields.
constexpr std::size_t TotalSizeAt = 8;
constexpr std::size_t EntryCompressedSizeAt = 12;
constexpr std::size_t EntryChecksumAt = 17;

}  // namespace archivetest

}  // namespace stowix
