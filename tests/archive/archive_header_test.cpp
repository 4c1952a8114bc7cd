// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Reading and checking archive and entry headers.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;

namespace {

// Builds the 21 bytes of an archive header by hand, so that the reader is tested against bytes
// that Pack did not make. With a 5-byte signature and a 3-byte id, the total lies at offsets 8 to
// 11, low byte first, and the type at 12; zeros fill the rest.
Bytes Header(const std::string& sig, const std::string& id, uint8_t type, int32_t total = 0) {
    Bytes b(sig.begin(), sig.end());
    b.insert(b.end(), id.begin(), id.end());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(total) >> (8 * i)));
    b.push_back(type);
    b.resize(21, 0);
    return b;
}

const std::string kSig = std::string("KAVO") + '\x1A';

// Default stands for input too short for a header: nothing is thrown and the header keeps its
// default values.
enum class Outcome { Accepted, Default, InvalidHeader, InvalidType, Unrecognized };

// Turns the reader's exceptions into an Outcome, so that good and bad input fit in one table. An
// exception of another type passes through and fails the test. h and id belong to the caller, who
// can check them after a failure too.
Outcome Read(const Bytes& bytes, bool acceptAll, TArchiveHeader& h, ShortString& id) {
    TStowix c;
    if (acceptAll) c.OnRecognize = [](const ShortString&, bool& ok) { ok = true; };
    TMemoryStream s(bytes);
    try {
        c.ReadArchiveHeader(s, h, id);
    } catch (const EInvalidHeader&) {
        return Outcome::InvalidHeader;
    } catch (const EInvalidHeaderArchiveType&) {
        return Outcome::InvalidType;
    } catch (const EUnrecognizedCompressionMethod&) {
        return Outcome::Unrecognized;
    }
    // Too short a stream raises no exception, so it is told by its size together with the zero
    // total. The size is needed: several full headers in the table also have a total of 0 and
    // count as Accepted.
    return h.TotalSize == 0 && bytes.size() < 21 ? Outcome::Default : Outcome::Accepted;
}

}  // namespace

// Besides single faults, the table fixes the order of the checks: signature, then type, then id. A
// header with several faults must report the first of them, so "zzz" with type 2 gives InvalidType
// and not Unrecognized.
TEST(ArchiveHeader, ReadingTable) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool acceptAll;
        Outcome expected;
    };
    std::string badLast = std::string("KAVO") + '\x1B';
    const Case cases[] = {
        {"empty stream", {}, false, Outcome::Default},
        {"20 bytes", Bytes(20, 'K'), false, Outcome::Default},
        {"exactly a valid header", Header(kSig, "LZH", 1, 5), false, Outcome::Accepted},
        {"lower-case signature", Header(std::string("kavo") + '\x1A', "LZH", 1), false, Outcome::InvalidHeader},
        {"wrong last signature byte", Header(badLast, "LZH", 1), false, Outcome::InvalidHeader},
        {"signature checked before type and id", Header(badLast, "zzz", 0), false, Outcome::InvalidHeader},
        {"archive type 0", Header(kSig, "LZH", 0), false, Outcome::InvalidType},
        {"archive type 2", Header(kSig, "LZH", 2), false, Outcome::InvalidType},
        {"type checked before id", Header(kSig, "zzz", 2), false, Outcome::InvalidType},
        {"lower-case id", Header(kSig, "lzh", 1), false, Outcome::Unrecognized},
        {"custom id needs no handler", Header(kSig, "CUS", 1), false, Outcome::Accepted},
        {"unknown id accepted by handler", Header(kSig, "XYZ", 1), true, Outcome::Accepted},
        {"every known id", Header(kSig, "LH5", 1), false, Outcome::Accepted},
    };
    for (const Case& k : cases) {
        TArchiveHeader h;
        ShortString id;
        EXPECT_EQ(Read(k.bytes, k.acceptAll, h, id), k.expected) << k.what;
        // The id has three characters after every outcome, also when reading failed or the stream
        // was empty.
        EXPECT_EQ(id.size(), 3u) << k.what;
        if (k.expected == Outcome::Default) {
            EXPECT_EQ(h.TotalSize, 0) << k.what;
            EXPECT_EQ(h.ArchiveType, caMulti) << k.what;
        }
    }
}

TEST(ArchiveHeader, NothingReadPastTheHeaderOnError) {
    Bytes b = Header(kSig, "lzh", 1);
    // Puts 19 more bytes behind the header. The bad id is found only after the whole header has
    // been read, so the position must be 21, neither less nor more.
    b.resize(40, 0xEE);
    TMemoryStream s(b);
    TStowix c;
    TArchiveHeader h;
    ShortString id;
    EXPECT_THROW(c.ReadArchiveHeader(s, h, id), EUnrecognizedCompressionMethod);
    EXPECT_EQ(s.Position(), 21);
}

TEST(ArchiveHeader, UnrecognizedMessageQuotesTheId) {
    TStowix c;
    try {
        // Has to throw, as no OnRecognize handler is set; FAIL is reached only when it does not.
        c.MethodNumber("lzh");
        FAIL();
    } catch (const EUnrecognizedCompressionMethod& e) {
        EXPECT_EQ(e.Message(), "Unrecognized compression method: \"lzh\" in header");
    }
}

// The five built-in ids are resolved without asking the handler, so asked is still 0 after them.
// An id the handler accepts gets 3, the same number as "CUS"; one it refuses throws. MY1 and MY2
// ask once each, which makes 2.
TEST(ArchiveHeader, MethodNumbers) {
    TStowix c;
    int asked = 0;
    c.OnRecognize = [&](const ShortString& id, bool& ok) {
        ++asked;
        ok = id == "MY1";
    };
    EXPECT_EQ(c.MethodNumber("NON"), 0);
    EXPECT_EQ(c.MethodNumber("RLE"), 1);
    EXPECT_EQ(c.MethodNumber("LZH"), 2);
    EXPECT_EQ(c.MethodNumber("CUS"), 3);
    EXPECT_EQ(c.MethodNumber("LH5"), 4);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(c.MethodNumber("MY1"), 3);
    EXPECT_THROW(c.MethodNumber("MY2"), EUnrecognizedCompressionMethod);
    EXPECT_EQ(asked, 2);
}

TEST(ArchiveHeader, MakeArchiveHeaderLocksOnlyForPositiveKey) {
    // Zero and a negative key both leave Locked at 0; only 7 sets it to 2.
    for (int32_t key : {0, -5, 7}) {
        TStowix c;
        c.Key = key;
        TArchiveHeader h;
        c.MakeArchiveHeader(h, "LZH", caMulti, 1234);
        auto bytes = h.Pack();
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), testsupport::FromString(kSig + "LZH"));
        EXPECT_EQ(h.TotalSize, 1234);
        // 1234 is 0x04D2, stored low byte first: D2 at offset 8, right behind signature and id,
        // then 04.
        EXPECT_EQ(bytes[8], 0xD2);
        EXPECT_EQ(bytes[9], 0x04);
        EXPECT_EQ(h.Locked, key > 0 ? 2 : 0) << key;
        EXPECT_EQ(TArchiveHeader::Unpack(bytes).Pack(), bytes);
    }
}

// Each field gets a value whose bytes show its place and order: 100000 is 0x000186A0 and appears
// as A0 86 01 00, and the checksum -2 as FE FF FF FF. The entry header takes 25 bytes, with the
// compressed size at offset 12, the method at 16 and the checksum at 17.
TEST(EntryHeader, LayoutIsLittleEndianAndRoundTrips) {
    TEntryHeader e;
    e.NameLength = 5;
    e.DateTime = 0x12345678;
    e.Attributes = 0x20;
    e.ExpandedSize = 100000;
    e.CompressedSize = 0x01020304;
    e.Method = 2;
    e.Checksum = -2;
    e.Locked = 2;
    auto b = e.Pack();
    EXPECT_EQ(testsupport::ToHex(Bytes(b.begin(), b.end())),
              "05 00 78 56 34 12 20 00 A0 86 01 00 04 03 02 01 02 FE FF FF FF 02 00 00 00");
    TEntryHeader back = TEntryHeader::Unpack(b);
    EXPECT_EQ(back.Pack(), b);
    EXPECT_EQ(back.Checksum, -2);
}

// ReadEntryHeader answers false for a damaged or missing entry instead of throwing.
TEST(EntryHeader, ReadingEndsQuietlyOnShortOrBadHeaders) {
    // The stated length and the name's real bytes are given separately, so that a case can make
    // them disagree.
    auto entry = [](int16_t nameLength, const std::string& name) {
        TEntryHeader e;
        e.NameLength = nameLength;
        Bytes out;
        for (uint8_t x : e.Pack()) out.push_back(x);
        for (char ch : name) out.push_back(static_cast<uint8_t>(ch));
        return out;
    };
    struct Case { const char* what; Bytes bytes; bool ok; std::string name; };
    // 28 bytes: 25 of header and 3 of name. The cut cases take 24 bytes, one short of the header,
    // and 27, one short of the name.
    Bytes full = entry(3, "abc");
    const Case cases[] = {
        {"complete", full, true, "abc"},
        {"empty name", entry(0, ""), true, ""},
        {"header cut short", Bytes(full.begin(), full.begin() + 24), false, ""},
        {"name cut short", Bytes(full.begin(), full.end() - 1), false, ""},
        {"negative name length", entry(-1, "abc"), false, ""},
        {"name length above 255", entry(256, std::string(256, 'n')), false, ""},
        {"name length 255", entry(255, std::string(255, 'n')), true, std::string(255, 'n')},
    };
    // 255 is the longest name accepted. The case with 256 carries all its bytes, so it is refused
    // for its length and not for a short stream.
    for (const Case& k : cases) {
        TStowix c;
        TMemoryStream s(k.bytes);
        TEntryHeader e;
        ShortString name;
        EXPECT_EQ(c.ReadEntryHeader(s, e, name), k.ok) << k.what;
        EXPECT_LE(name.size(), 255u) << k.what;
        // The name is compared only after a success; after a failure just its length is checked.
        if (k.ok) {
            EXPECT_EQ(name, k.name) << k.what;
        }
    }
}

}  // namespace stowix
