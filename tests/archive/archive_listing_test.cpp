// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The public reading surface: what ListArchive reports of whole, cut and
// damaged archives, ExpandListedEntry, and the methods by name.

#include <gtest/gtest.h>

#include "archive/archive_listing.h"
#include "archive/archive_writer.h"
#include "archive/method_names.h"
#include "archive/stowix.h"
#include "platform/dos/dos_date_time.h"
#include "tests/archive/archive_builder.h"

namespace stowix {

using namespace archivetest;
using testsupport::FromString;
using testsupport::TextLike;

namespace {
// The key is positive, so the archive header is marked locked as well as the coded entries. The
// expanding test below has to set this same value.
constexpr int32_t Key = 0x5EC2E7;
// A leap day with an even second: DOS times count seconds in steps of two, so 30 comes back
// exactly where 31 would not.
const int32_t Date = static_cast<int32_t>(TDosDateTime::FromParts(2024, 2, 29, 23, 58, 30).Packed);

// Entries of every kind: coded, stored, a folder, with a key.
Built Sample() {
    // The expanded sizes add up to 5000 + 300 + 0 + 4000 = 9300, which the tests below rely on.
    // Attribute 0x10 is the DOS folder bit, and 0x8020 sets the top bit of the 16-bit field, so a
    // sign-extended read would show.
    return Build({{"docs\\readme.txt", TextLike(5000, 1), MethodLH5, 0x21, Date},
                  {"raw.bin", testsupport::RandomBytes(300, 2), MethodStored},
                  {"empty-folder", Bytes{}, MethodStored, 0x10},
                  {"runs.dat", Bytes(4000, 'r'), MethodRLE, 0x8020}},
                 Key);
}

ArchiveListing List(const Bytes& archive) {
    // The stream dies with this call, so callers may use the listing only for what it holds
    // itself. Expanding an entry needs a stream that lives on, so that test calls ListArchive
    // directly.
    TMemoryStream s(archive);
    return ListArchive(s);
}

// Keeps the first n bytes; n must not exceed b.size(), or the end iterator leaves the buffer.
Bytes Cut(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }
}  // namespace

TEST(ArchiveListing, ReportsEveryEntryAsWritten) {
    const Built b = Sample();
    const ArchiveListing l = List(b.Archive);
    EXPECT_TRUE(l.Whole()) << l.Problem;
    EXPECT_EQ(l.CompressID, "RLE");
    EXPECT_EQ(l.TotalSize, 5000 + 300 + 4000);
    EXPECT_EQ(l.End, static_cast<int64_t>(b.Archive.size()));
    // An assertion that stops the test, since the loop indexes b.Entries, b.HeaderOffsets and
    // methods with the same i.
    ASSERT_EQ(l.Entries.size(), 4u);
    const char* const methods[] = {"lh5", "none", "none", "rle"};
    for (std::size_t i = 0; i < l.Entries.size(); ++i) {
        SCOPED_TRACE(i);
        const ListedEntry& e = l.Entries[i];
        const TWriterEntry& w = b.Entries[i];
        EXPECT_EQ(e.Name, w.Name);
        EXPECT_EQ(e.ExpandedSize, w.ExpandedSize);
        EXPECT_EQ(e.CompressedSize, w.CompressedSize);
        EXPECT_EQ(e.Method, w.Method);
        EXPECT_EQ(e.MethodName, methods[i]);
        EXPECT_EQ(e.Attributes, w.Attributes);
        EXPECT_EQ(e.Checksum, w.Checksum);
        EXPECT_EQ(e.Locked, w.Locked);
        EXPECT_TRUE(e.DataWhole);
        EXPECT_EQ(e.HeaderOffset, static_cast<int64_t>(b.HeaderOffsets[i]));
        // Data follow the fixed header and the name without a gap: for the first entry 21 + 25 +
        // 15 = 61.
        EXPECT_EQ(e.DataOffset, e.HeaderOffset + TEntryHeader::Size + static_cast<int64_t>(w.Name.size()));
    }
    const ListedEntry& first = l.Entries[0];
    // Name keeps the backslash as stored; PathName gives the same name with forward slashes.
    EXPECT_EQ(first.PathName(), "docs/readme.txt");
    const EntryDate d = first.Date();
    EXPECT_EQ((std::vector<int>{d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second}),
              (std::vector<int>{2024, 2, 29, 23, 58, 30}));
    // The key scrambles what has a method; stored entries hold no lock.
    EXPECT_TRUE(first.NeedsKey() && first.Scrambled());
    EXPECT_FALSE(l.Entries[1].NeedsKey());
    EXPECT_TRUE(l.Entries[2].IsFolder());
    EXPECT_FALSE(l.Entries[3].IsFolder());
}

// Damage is a finding: the entries before it are listed and Problem names it.
TEST(ArchiveListing, CutAndDamagedArchivesListWhatIsWhole) {
    const Built b = Sample();
    const std::size_t second = b.HeaderOffsets[1], third = b.HeaderOffsets[2];
    Bytes negative = b.Archive;
    // Offset 12 is the name length (2), date (4), attributes (2) and ExpandedSize (4) that come
    // before the field.
    Put32(negative, second + 12, -5);  // the second entry's CompressedSize
    // The cut points give the numbers in the messages. raw.bin's 300 data bytes end at third, so
    // third - 100 leaves 200. third + 10 leaves 10 bytes of a 25-byte header. A cut exactly at
    // second leaves no torn entry, so only the total shows it: 5000 of 9300. The entry with the
    // negative size is named in the message but not listed.
    struct Case {
        const char* what;
        Bytes archive;
        std::size_t listed;
        bool lastWhole;
        std::string problem;
    } cases[] = {
        {"inside the second entry's data", Cut(b.Archive, third - 100), 2, false,
         "archive cut short at entry \"raw.bin\": 200 of 300 bytes"},
        {"inside the third entry's header", Cut(b.Archive, third + 10), 2, true,
         "archive cut short in the header of entry 3 (after \"raw.bin\"): 10 of 25 bytes"},
        {"behind the first entry", Cut(b.Archive, second), 1, true,
         "archive cut short after entry 1 (\"docs/readme.txt\"): its entries hold 5000 of the 9300 bytes its "
         "header gives"},
        {"a negative size", negative, 1, true, "damaged entry header of \"raw.bin\" (negative size)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ArchiveListing l = List(k.archive);
        EXPECT_EQ(l.Problem, k.problem);
        // Stops here on a wrong count, because back() on an empty list is undefined.
        ASSERT_EQ(l.Entries.size(), k.listed);
        EXPECT_EQ(l.Entries.back().DataWhole, k.lastWhole);
        // End stays inside the stream even where an entry claims more bytes than are left.
        EXPECT_LE(l.End, static_cast<int64_t>(k.archive.size()));
    }
    // What is no archive at all raises.
    for (const Bytes& none : {Bytes{}, Cut(b.Archive, 20), FromString(std::string(100, 'x'))}) {
        // Three ways to be no archive: nothing at all, 20 bytes where the archive header takes 21,
        // and 100 bytes that are long enough but hold no header.
        TMemoryStream s(none);
        EXPECT_THROW(ListArchive(s), EInvalidHeader) << none.size();
    }
}

TEST(ArchiveListing, ExpandsOneEntryWithItsChecks) {
    const Built b = Sample();
    TMemoryStream archive(b.Archive);
    const ArchiveListing l = ListArchive(archive);
    TStowix c;
    c.Key = Key;
    // Made again with the same generators and seeds as Sample(), so the two must change together.
    // The folder expands to no bytes.
    const Bytes expected[] = {TextLike(5000, 1), testsupport::RandomBytes(300, 2), Bytes{}, Bytes(4000, 'r')};
    for (std::size_t i = 0; i < l.Entries.size(); ++i) {
        TMemoryStream out;
        // The loop never repositions archive, so the call has to find each entry's data through
        // the listing.
        ExpandListedEntry(c, archive, l, l.Entries[i], out);
        EXPECT_EQ(out.Bytes(), expected[i]) << i;
    }
    // Without the key: the stored entry still reads, the scrambled one is refused.
    TStowix keyless;
    TMemoryStream out;
    EXPECT_NO_THROW(ExpandListedEntry(keyless, archive, l, l.Entries[1], out));
    EXPECT_THROW(ExpandListedEntry(keyless, archive, l, l.Entries[0], out), EInvalidKey);
    // Data cut short are refused before anything is read.
    TMemoryStream cut(Cut(b.Archive, b.HeaderOffsets[2] - 100));
    const ArchiveListing lc = ListArchive(cut);
    TMemoryStream none;
    EXPECT_THROW(ExpandListedEntry(c, cut, lc, lc.Entries[1], none), Exception);
    EXPECT_EQ(none.Size(), 0);
}

TEST(MethodNames, NamesNumbersAndLevels) {
    // Names are matched without regard to case, and an unknown one gives nullopt, not an
    // exception.
    EXPECT_EQ(MethodOfName("lh5"), std::optional<uint8_t>(MethodLH5));
    EXPECT_EQ(MethodOfName("NONE"), std::optional<uint8_t>(MethodStored));
    EXPECT_EQ(MethodOfName("zip"), std::nullopt);
    EXPECT_EQ(MethodName(MethodLZH), "lzh");
    // The table's numbers end at 4; a number without a row is shown as "#" and its digits.
    EXPECT_EQ(MethodName(9), "#9");
    // Must hold before the lines below dereference the result; a method without levels, such as
    // RLE, gives an empty one.
    ASSERT_TRUE(LevelsOfMethod(MethodLH5));
    EXPECT_EQ(LevelsOfMethod(MethodLH5)->Lowest, 1);
    EXPECT_EQ(LevelsOfMethod(MethodLH5)->Highest, 9);
    EXPECT_EQ(LevelsOfMethod(MethodLH5)->Default, 6);
    EXPECT_FALSE(LevelsOfMethod(MethodRLE));
}

}  // namespace stowix
