// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The archive walk: where entries lie, where the counted part ends, what a
// cut shows, and that its sums do not wrap.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_walk.h"
#include "archive/stowix.h"
#include "platform/rtl/streams.h"
#include "tests/archive/archive_builder.h"

namespace stowix {
namespace {

using archivetest::Build;
using archivetest::Built;
using archivetest::Put32;
using testsupport::Bytes;

// What one walk leaves behind. Present runs parallel to Entries, while the other fields are taken
// from the walk once Next has returned false.
struct Seen {
    std::vector<WalkedEntry> Entries;
    WalkEnd End = WalkEnd::None;
    bool TotalReached = false;
    int64_t Counted = 0;
    int64_t EndOffset = 0;
    std::vector<int64_t> Present;
    EndHeaderBytes EndHeader;
};

// Drives a walk the way a caller does: Next, then Count, then SkipData for each entry. With count
// set to false the walk never learns how much of the total is used up, so only the stream can end
// it.
Seen WalkAll(const Bytes& archive, bool count = true) {
    TStowix c;
    TMemoryStream s(archive);
    ArchiveWalk walk(c, s);
    Seen seen;
    WalkedEntry e;
    while (walk.Next(e)) {
        seen.Entries.push_back(e);
        seen.Present.push_back(walk.StoredBytesPresent(e));
        // Has to come before the following Next, which stops once the counted sizes reach the
        // header's total.
        if (count) walk.Count(e);
        // Moves on past the stored data, so that the following Next finds a header there and not
        // the entry's contents.
        walk.SkipData(e);
    }
    seen.End = walk.End();
    seen.TotalReached = walk.TotalReached();
    seen.Counted = walk.Counted();
    seen.EndOffset = walk.EndOffset();
    seen.EndHeader = walk.EndHeader();
    return seen;
}

// The expanded sizes add up to 100 + 3000 + 500 = 3600, the total that the archive header carries.
Built ThreeEntries() {
    return Build({{"a.txt", Bytes(100, 'a'), MethodStored},
                  {"dir\\b.bin", Bytes(3000, 'b'), MethodRLE},
                  {"c", Bytes(500, 'c'), MethodLH5}});
}

TEST(ArchiveWalk, AWholeArchiveEndsWithTheStreamAndReachesItsTotal) {
    const Built b = ThreeEntries();
    const Seen seen = WalkAll(b.Archive);
    ASSERT_EQ(seen.Entries.size(), 3u);
    const char* names[] = {"a.txt", "dir\\b.bin", "c"};
    const char* labels[] = {"none", "rle", "lh5"};
    for (std::size_t i = 0; i < 3; ++i) {
        const WalkedEntry& e = seen.Entries[i];
        EXPECT_EQ(e.Name.str(), names[i]);
        EXPECT_EQ(e.HeaderOffset, static_cast<int64_t>(b.HeaderOffsets[i]));
        // For a.txt this is 21 + 25 + 5 = 51. Its 100 stored bytes then put the second header at
        // 151.
        EXPECT_EQ(e.DataOffset, e.HeaderOffset + TEntryHeader::Size + static_cast<int64_t>(e.Name.size()));
        // Method is a pointer that may be null, so the test stops here before ToolName is read
        // through it.
        ASSERT_NE(e.Method, nullptr);
        EXPECT_STREQ(e.Method->ToolName, labels[i]);
        EXPECT_EQ(seen.Present[i], e.StoredBytes());
        if (i + 1 < 3) {
            EXPECT_EQ(e.DataEnd(), static_cast<int64_t>(b.HeaderOffsets[i + 1]));
        }
    }
    // With nothing behind the last entry, the end is reported as StreamEnd although the total is
    // reached too. Total is the answer only when more bytes follow.
    EXPECT_EQ(seen.End, WalkEnd::StreamEnd);
    EXPECT_TRUE(seen.TotalReached);
    EXPECT_EQ(seen.Counted, 3600);
    EXPECT_EQ(seen.EndOffset, static_cast<int64_t>(b.Archive.size()));
}

TEST(ArchiveWalk, WhatFollowsTheTotalIsReportedAndNotWalked) {
    const Built b = ThreeEntries();
    Bytes longer = b.Archive;
    const Built extra = Build({{"after", Bytes(10, 'x'), MethodStored}});
    // Leaves out the second archive's own header, so that what is appended is a bare entry the
    // walk could read.
    longer.insert(longer.end(), extra.Archive.begin() + TArchiveHeader::Size, extra.Archive.end());
    const Seen seen = WalkAll(longer);
    EXPECT_EQ(seen.Entries.size(), 3u);
    EXPECT_EQ(seen.End, WalkEnd::Total);
    // The end of the counted part, not the length of the longer stream.
    EXPECT_EQ(seen.EndOffset, static_cast<int64_t>(b.Archive.size()));
    // Counting nothing, the walk reads every header the stream holds.
    const Seen all = WalkAll(longer, false);
    ASSERT_EQ(all.Entries.size(), 4u);
    EXPECT_EQ(all.Entries[3].Name.str(), "after");
    EXPECT_EQ(all.End, WalkEnd::StreamEnd);
    EXPECT_FALSE(all.TotalReached);
}

TEST(ArchiveWalk, CutsShowWhereTheyFall) {
    const Built b = ThreeEntries();
    const auto second = static_cast<int64_t>(b.HeaderOffsets[1]);
    constexpr int64_t kFixed = TEntryHeader::Size;
    // The fixed 25 bytes plus the 9 of the name make 34.
    const int64_t secondNeeds = kFixed + 9;  // "dir\\b.bin"
    // The second header lies at 151. Cut at 161, it has 10 of 25 bytes. Cut at 179, the name
    // length is readable, so Needed grows to 34 and 28 are present. Cut at 192, the entry counts
    // as walked with 7 data bytes, and the walk ends at the stream's end with 0 of 25 header
    // bytes. Cut at 151, nothing of the header is there.
    struct Case {
        const char* what;
        int64_t keep;
        std::size_t entries;
        int64_t endOffset;
        int64_t lastPresent;  // of the last entry walked; -1: all there
        int64_t headerPresent, headerNeeded;  // of the header at the end
    } cases[] = {
        {"inside the second header", second + 10, 1, second, -1, 10, kFixed},
        {"inside the second name", second + kFixed + 3, 1, second, -1, kFixed + 3, secondNeeds},
        {"inside the second's data", second + kFixed + 9 + 7, 2, second + kFixed + 9 + 7, 7, 0, kFixed},
        {"just before the second", second, 1, second, -1, 0, kFixed},
    };
    for (const Case& k : cases) {
        const Bytes cut(b.Archive.begin(), b.Archive.begin() + k.keep);
        const Seen seen = WalkAll(cut);
        ASSERT_EQ(seen.Entries.size(), k.entries) << k.what;
        EXPECT_EQ(seen.End, WalkEnd::StreamEnd) << k.what;
        EXPECT_FALSE(seen.TotalReached) << k.what;
        EXPECT_EQ(seen.EndOffset, k.endOffset) << k.what;
        const WalkedEntry& last = seen.Entries.back();
        // A negative lastPresent stands for the full StoredBytes, which depends on what the
        // compressor made of the entry.
        EXPECT_EQ(seen.Present.back(), k.lastPresent < 0 ? last.StoredBytes() : k.lastPresent) << k.what;
        EXPECT_EQ(seen.EndHeader.Present, k.headerPresent) << k.what;
        EXPECT_EQ(seen.EndHeader.Needed, k.headerNeeded) << k.what;
        EXPECT_FALSE(seen.EndHeader.BadNameLength) << k.what;
    }
    // A name length that is no name's is damage, not a cut.
    Bytes bad = b.Archive;
    // The low byte comes first, so the two bytes read as 0x7FFF = 32767, far above the 255
    // characters a name may have.
    bad[b.HeaderOffsets[1]] = 0xFF;  // the 16-bit name length leads the header
    bad[b.HeaderOffsets[1] + 1] = 0x7F;
    const Seen damaged = WalkAll(bad);
    EXPECT_EQ(damaged.Entries.size(), 1u);
    EXPECT_TRUE(damaged.EndHeader.BadNameLength);
    // Only the fixed part counts as present; the claimed name is not looked for.
    EXPECT_EQ(damaged.EndHeader.Present, kFixed);
}

// Sizes near 2 GiB: a 32-bit sum would wrap below the total and walk on.
TEST(ArchiveWalk, SumsDoNotWrap) {
    // Empty entries keep the stream tiny; only the sizes written into their headers are huge.
    Built b = Build({{"1", {}, MethodStored}, {"2", {}, MethodStored}, {"3", {}, MethodStored}});
    Put32(b.Archive, archivetest::TotalSizeAt, INT32_MAX);
    // After one entry the sum is 2147483632, 15 short of the total. After two it is 4294967264,
    // which 32 bits would hold as -32, and the third entry would be walked.
    for (std::size_t at : b.HeaderOffsets) Put32(b.Archive, at + 8, 0x7FFFFFF0);  // ExpandedSize
    const Seen seen = WalkAll(b.Archive);
    EXPECT_EQ(seen.Entries.size(), 2u);
    EXPECT_EQ(seen.End, WalkEnd::Total);
    // The 64-bit operand keeps the expected product itself from overflowing int.
    EXPECT_EQ(seen.Counted, 2 * int64_t{0x7FFFFFF0});
}

TEST(ArchiveWalk, NegativeSizesAndUnknownMethodsAreReportedNotFollowed) {
    Built b = Build({{"neg", Bytes(5, 'n'), MethodStored}});
    Put32(b.Archive, b.HeaderOffsets[0] + archivetest::EntryCompressedSizeAt, -5);
    const Seen seen = WalkAll(b.Archive, false);
    // At least one, because the test leaves open what the walk makes of the bytes behind the
    // damaged header.
    ASSERT_GE(seen.Entries.size(), 1u);
    EXPECT_TRUE(seen.Entries[0].HasNegativeSize());
    // A negative size counts as no data, so DataEnd never lies before DataOffset and the walk
    // cannot go backwards.
    EXPECT_EQ(seen.Entries[0].StoredBytes(), 0);
    EXPECT_EQ(seen.Entries[0].DataEnd(), seen.Entries[0].DataOffset);
    Built u = Build({{"odd", Bytes(5, 'o'), MethodStored}});
    // Offset 16 is the method byte, behind CompressedSize; 9 has no row in the method table.
    u.Archive[u.HeaderOffsets[0] + 16] = 9;
    const Seen unknown = WalkAll(u.Archive);
    ASSERT_EQ(unknown.Entries.size(), 1u);
    // An unknown method does not stop the walk: the entry is handed out with a null Method, which
    // callers have to check before use.
    EXPECT_EQ(unknown.Entries[0].Method, nullptr);
}

}  // namespace
}  // namespace stowix
