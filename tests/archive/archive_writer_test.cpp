// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The archive writer: the bytes it lays down, locks and keys, the fall-back
// to storing, and round trips through the driver for every method.

#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_writer.h"
#include "archive/stowix.h"
#include "tests/archive/archive_builder.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace archivetest;
using testsupport::FromString;
using testsupport::ReadFile;

namespace {
// Expands an archive from memory into dir with the given key.
void ExpandInto(const Bytes& archive, const std::string& dir, int32_t key = 0) {
    // A new component each time, so that no key or setting carries over between calls. Key 0 means
    // no key.
    TStowix c;
    c.Key = key;
    c.SetTargetPath(dir);
    // Needed for names with folders in them, such as "sub\\deeper\\runs", whose directories do not
    // exist yet in a fresh scratch directory.
    c.MakeDirectories = true;
    TMemoryStream s(archive);
    c.ExpandFromStream(s, nullptr);
}
}  // namespace

TEST(ArchiveWriter, LaysDownHeadersNameAndData) {
    Built b = Build({{"dir\\f.txt", FromString("abc"), MethodStored, 0x21, 0x11223344}});
    const Bytes& a = b.Archive;
    // Archive header 21, entry header 25, name 9 and data 3 bytes make 58; the offsets below
    // follow from these parts.
    ASSERT_EQ(a.size(), 21u + 25u + 9u + 3u);
    EXPECT_EQ(testsupport::ToHex(Bytes(a.begin(), a.begin() + 8)), "4B 41 56 4F 1A 52 4C 45");  // KAVO 1A "RLE"
    EXPECT_EQ(Get32(a, 8), 3);           // TotalSize
    EXPECT_EQ(a[12], 1);                 // caMulti
    EXPECT_EQ(Get32(a, 13), 0);          // reserved
    EXPECT_EQ(Get32(a, 17), 0);          // no key, not locked
    EXPECT_EQ(a[21], 9);                 // NameLength
    EXPECT_EQ(a[22], 0);
    EXPECT_EQ(Get32(a, 23), 0x11223344); // DateTime
    // The attributes take two bytes, low byte first, so they are put together by hand where Get32
    // would read into ExpandedSize.
    EXPECT_EQ(a[27] | (a[28] << 8), 0x21);
    EXPECT_EQ(Get32(a, 29), 3);          // ExpandedSize
    EXPECT_EQ(Get32(a, 33), 3);          // CompressedSize
    EXPECT_EQ(a[37], MethodStored);
    // The checksum is the plain sum of the expanded bytes: 97 + 98 + 99 = 294.
    EXPECT_EQ(Get32(a, 38), 'a' + 'b' + 'c');
    EXPECT_EQ(Get32(a, 42), 0);
    // The name is stored with its backslash and no terminator; its length is known only from the
    // field at 21.
    EXPECT_EQ(std::string(a.begin() + 46, a.begin() + 55), "dir\\f.txt");
    EXPECT_EQ(std::string(a.begin() + 55, a.end()), "abc");
}

TEST(ArchiveWriter, StoresWhatAMethodCannotMakeSmaller) {
    // Random bytes have hardly any runs, so RLE would make them longer and the writer has to fall
    // back to storing.
    Bytes noise = testsupport::RandomBytes(3000, 9);
    Built b = Build({{"noise", noise, MethodRLE}, {"runs", Bytes(3000, 'z'), MethodRLE}, {"tiny", Bytes{7}, MethodRLE}});
    ASSERT_EQ(b.Entries.size(), 3u);
    EXPECT_TRUE(b.Entries[0].StoredInstead);
    // The entry records the method really used, not the one asked for, or a reader would run the
    // RLE decoder over plain data.
    EXPECT_EQ(b.Entries[0].Method, MethodStored);
    EXPECT_EQ(b.Entries[0].CompressedSize, 3000);
    EXPECT_FALSE(b.Entries[1].StoredInstead);
    EXPECT_EQ(b.Entries[1].Method, MethodRLE);
    EXPECT_LT(b.Entries[1].CompressedSize, 100);
    // The rule behind the fall-back: no entry takes more room than its contents, the one-byte file
    // included.
    for (const auto& e : b.Entries) EXPECT_LE(e.CompressedSize, e.ExpandedSize) << e.Name.str();
    testsupport::ScratchDir d;
    ExpandInto(b.Archive, d / "");
    EXPECT_EQ(ReadFile(d / "noise"), noise);
    EXPECT_EQ(ReadFile(d / "runs"), Bytes(3000, 'z'));
    EXPECT_EQ(ReadFile(d / "tiny"), Bytes{7});
}

TEST(ArchiveWriter, KeysLockAndScramble) {
    // Repetitive enough to shrink. Were it stored instead, entry f would carry no lock and the
    // checks below would fail.
    Bytes data(4000, 'q');
    for (std::size_t i = 0; i < data.size(); i += 7) data[i] = 'r';
    // The reference without a key. Its single entry lets the coded data run to the end of the
    // archive, which plainCoded below relies on.
    const Built plain = Build({{"f", data}});
    // An entry's lock is 2 when its data are scrambled and 1 when the key only goes into the
    // checksum. The header's lock depends on the key's sign alone: 1000 gives 2 even without
    // scrambling, while -5 gives 0 although the entry is scrambled.
    struct Case { int32_t key; bool scramble; int32_t headerLocked, entryLocked; bool sameData; };
    for (const Case& k : {Case{1000, true, 2, 2, false}, Case{1000, false, 2, 1, true}, Case{-5, true, 0, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "key " << k.key << " scramble " << k.scramble);
        Built b = Build({{"f", data}, {"s", data, MethodStored}}, k.key, k.scramble);
        EXPECT_EQ(Get32(b.Archive, 17), k.headerLocked);  // only a positive key marks the archive
        EXPECT_EQ(b.Entries[0].Locked, k.entryLocked);
        // The key is added to the sum of the bytes, so 1000 raises it by 1000 and -5 lowers it by
        // 5. The addition is unsigned because signed overflow is undefined.
        EXPECT_EQ(b.Entries[0].Checksum, static_cast<int32_t>(static_cast<uint32_t>(plain.Entries[0].Checksum) +
                                                              static_cast<uint32_t>(k.key)));
        EXPECT_EQ(b.Entries[1].Locked, 0);  // stored entries carry no lock
        // Skips the 25-byte header and the one-character name. The offset also fits plain, whose
        // first entry has the same name.
        const std::size_t dataAt = b.HeaderOffsets[0] + 25 + 1;
        Bytes coded(b.Archive.begin() + static_cast<long>(dataAt),
                    b.Archive.begin() + static_cast<long>(dataAt) + b.Entries[0].CompressedSize);
        Bytes plainCoded(plain.Archive.begin() + static_cast<long>(dataAt), plain.Archive.end());
        EXPECT_EQ(coded == plainCoded, k.sameData);

        testsupport::ScratchDir d;
        // Refused in all three cases, also where the data are not scrambled, since the entry's
        // lock is set there too.
        EXPECT_THROW(ExpandInto(b.Archive, d / ""), EInvalidKey);
        ExpandInto(b.Archive, d / "", k.key);
        EXPECT_EQ(ReadFile(d / "f"), data);
    }
}

TEST(ArchiveWriter, RefusesWhatTheFormatCannotHold) {
    TStowix c;
    TMemoryStream out;
    TArchiveWriter w(c, out, MethodRLE);
    TMemoryStream src(Bytes(10, 1));
    // A name may have at most 255 characters: 256 is refused and 255 goes through.
    EXPECT_THROW(w.AddStream(src, 10, std::string(256, 'n'), MethodRLE, 0, 0x20), Exception);
    EXPECT_NO_THROW(w.AddStream(src, 10, std::string(255, 'n'), MethodRLE, 0, 0x20));
    // INT32_MAX alone would fit a 32-bit size, but with the 10 bytes already added the archive's
    // total would not.
    EXPECT_THROW(w.AddStream(src, int64_t{INT32_MAX}, "big", MethodStored, 0, 0x20), Exception);
    // The method table ends at 4, so 5 names no method.
    EXPECT_THROW(w.AddStream(src, 1, "m", 5, 0, 0x20), Exception);
    EXPECT_THROW(w.AddStream(src, 1, "c", MethodCustom, 0, 0x20), Exception);  // no OnCompress
}

TEST(ArchiveWriter, CustomMethodThroughTheHostsEvents) {
    TStowix c;
    // The handler does the whole job of a codec: it takes size bytes from source, adds them to sum
    // and writes its own form to dest. It leaves size as it is because its output has the same
    // length.
    c.OnCompress = [](TStream& dest, TStream& source, ShortString& id, int32_t& size, int32_t& sum) {
        // The handler is given the ID of the method the writer was created with, not "CUS".
        EXPECT_EQ(id, "LZH");
        Bytes b(static_cast<std::size_t>(size));
        source.ReadBuffer(b.data(), size);
        for (auto& x : b) {
            // Summed before the byte is changed, since the checksum covers the plain data.
            sum += x;
            x ^= 0x5A;
        }
        dest.WriteBuffer(b.data(), size);
    };
    TMemoryStream out;
    TArchiveWriter w(c, out, MethodLZH);
    Bytes data = testsupport::TextLike(500, 3);
    TMemoryStream src(data);
    TWriterEntry e = w.AddStream(src, 500, "custom.txt", MethodCustom, 0, 0x20);
    w.Finish();
    EXPECT_EQ(e.Method, MethodCustom);
    // As long as the input, yet the entry stays custom and is not turned into a stored one.
    EXPECT_EQ(e.CompressedSize, 500);

    TStowix x;
    testsupport::ScratchDir d;
    x.SetTargetPath(d / "");
    x.OnExpand = [](TStream& dest, TStream& source, int32_t n, int32_t, const ShortString&, int32_t& sum) {
        Bytes b(static_cast<std::size_t>(n));
        source.ReadBuffer(b.data(), n);
        // XOR with the same value undoes itself: 0x61 becomes 0x3B and then 0x61 again. The sum
        // takes the restored byte, so it matches the one made while compressing.
        for (auto& v : b) sum += (v ^= 0x5A);
        dest.WriteBuffer(b.data(), n);
    };
    // Writing left the position at the end of the archive; reading has to start at its header.
    out.SetPosition(0);
    x.ExpandFromStream(out, nullptr);
    EXPECT_EQ(ReadFile(d / "custom.txt"), data);
}

TEST(ArchiveWriter, RoundTripEveryMethod) {
    // Covers an empty file, one that compresses, one that does not, nested folders, and a run of
    // 70000 that a 16-bit count could not hold.
    const std::vector<Item> base = {
        {"empty", Bytes{}},
        {"text.txt", testsupport::TextLike(100000, 5)},
        {"sub\\noise.bin", testsupport::RandomBytes(20000, 6)},
        {"sub\\deeper\\runs", Bytes(70000, 0)},
    };
    // The custom method is left out because it works only with handlers set.
    for (uint8_t m : {MethodStored, MethodRLE, MethodLZH, MethodLH5}) {
        for (int32_t key : {0, 0x0BADF00D}) {
            SCOPED_TRACE(testing::Message() << "method " << int{m} << " key " << key);
            std::vector<Item> items = base;
            for (auto& it : items) it.Method = m;
            Built b;
            // A failing Build is reported for its own method and key, and the loop goes on with
            // the remaining pairs.
            try {
                b = Build(items, key);
            } catch (const Exception& e) {
                ADD_FAILURE() << e.Message();
                continue;
            }
            testsupport::ScratchDir d;
            ExpandInto(b.Archive, d / "", key);
            for (const auto& it : items) {
                std::string p = it.Name;
                // Archive names use backslashes, while the expanded files are looked up with
                // forward slashes.
                for (char& ch : p)
                    if (ch == '\\') ch = '/';
                EXPECT_EQ(ReadFile(d / p), it.Data) << it.Name;
            }
        }
    }
}

}  // namespace stowix
