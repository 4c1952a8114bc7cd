// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// ExpandStream and RunCodec: an entry through its method with the lock, key
// and checksum rules around it, driven through the run-length method,
// method 4 and stored and custom entries.

#include <gtest/gtest.h>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"
#include "tests/codecs/lh5/lh5_test_util.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;
using testsupport::ByteSum;
using testsupport::PlainBytes;

namespace {

// Pairs coded bytes with the plain bytes they stand for, the input on which these tests check how
// an entry is expanded. RleEntry makes such a pair by running the run-length codec, with a key if
// the data are to be scrambled, and Expand sends it through ExpandStream and turns the two
// expected exceptions into a Result. The table of lock rules compares those results, while tests
// that need a handler, a progress callback or another exception call ExpandStream directly.
// Checksums are worked out from the plain bytes, so a test can pass a right or a wrong one at
// will.
struct Entry {
    Bytes coded;
    Bytes plain;
};

Entry RleEntry(const Bytes& plain, int32_t key = 0) {
    TStowix c;
    c.Key = key;
    // Without this, coded data longer than the plain data would raise, since the output allowance
    // follows the source size.
    c.NoOutputLimit = true;
    TMemoryStream src(plain);
    TMemoryStream dst;
    int32_t sum = 0;
    // The sum the codec reports is dropped; callers work out the checksum themselves.
    c.RunCodec(dst, src, static_cast<int32_t>(plain.size()), 0, MethodRLE, sum, cpCompress, false);
    return {dst.Bytes(), plain};
}

enum class Result { Ok, BadChecksum, InvalidKey };

// Turns a bad checksum and a bad key into values so that a table can list them. Any other
// exception passes through and fails the test. The output is copied only on success, so after an
// error the caller's buffer keeps what it held.
Result Expand(const Entry& e, int32_t key, int32_t checksum, int32_t locked, uint8_t method = MethodRLE,
              Bytes* out = nullptr) {
    TStowix c;
    c.Key = key;
    TMemoryStream src(e.coded);
    TMemoryStream dst;
    try {
        c.ExpandStream(dst, src, static_cast<int32_t>(e.coded.size()), static_cast<int32_t>(e.plain.size()), checksum,
                       method, "RLE", locked);
    } catch (const EBadChecksum&) {
        return Result::BadChecksum;
    } catch (const EInvalidKey&) {
        return Result::InvalidKey;
    }
    if (out) *out = dst.Bytes();
    return Result::Ok;
}
}  // namespace

TEST(ExpandStream, LockAndChecksumRules) {
    const Bytes plain = testsupport::TextLike(5000, 9);
    const auto s = static_cast<int32_t>(ByteSum(plain));
    const int32_t key = 4711;
    // The addition is done unsigned, because a checksum wraps around at 32 bits and signed
    // overflow would be undefined.
    const auto sPlusKey = static_cast<int32_t>(static_cast<uint32_t>(s) + key);
    const Entry clear = RleEntry(plain);
    const Entry scrambled = RleEntry(plain, key);
    Entry damaged = clear;
    // One flipped bit changes a decoded byte, and with it the sum, while the entry still decodes.
    damaged.coded[100] ^= 0x01;

    struct Case { const char* what; const Entry& e; int32_t key, checksum, locked; Result expected; };
    // Locked 1 means the data are read as they are and only the checksum involves the key; Locked
    // 2 means the data are scrambled too. Without a key the fourth case decodes to the sum s,
    // which does not match s + 4711. As the entry is locked, that is reported as a wrong key and
    // not as damage.
    const Case cases[] = {
        {"plain entry", clear, 0, s, 0, Result::Ok},
        {"negative Locked is not locked", clear, 0, s, -3, Result::Ok},
        {"damaged unlocked entry", damaged, 0, s, 0, Result::BadChecksum},
        {"locked entry without key", clear, 0, sPlusKey, 1, Result::InvalidKey},
        {"locked 1: read unscrambled, sum plus key", clear, key, sPlusKey, 1, Result::Ok},
        {"locked 1: plain sum also accepted", clear, key, s, 1, Result::Ok},
        {"locked 2 with the right key", scrambled, key, sPlusKey, 2, Result::Ok},
        {"locked 2 with a wrong key", scrambled, key + 1, sPlusKey, 2, Result::InvalidKey},
        {"unlocked entry ignores a key", clear, key, s, 0, Result::Ok},
    };
    for (const Case& k : cases) {
        Bytes out;
        EXPECT_EQ(Expand(k.e, k.key, k.checksum, k.locked, MethodRLE, &out), k.expected) << k.what;
        // Expand fills the buffer only on success, so there is nothing to compare for the other
        // results.
        if (k.expected == Result::Ok) {
            EXPECT_EQ(out, plain) << k.what;
        }
    }
}

TEST(ExpandStream, StoredEntriesSkipLockAndChecksum) {
    Entry stored{testsupport::FromString("stored bytes"), testsupport::FromString("stored bytes")};
    Bytes out;
    // Everything here would fail for a coded entry: Locked is 2, there is no key and 12345 is not
    // the sum. A stored entry is copied regardless.
    EXPECT_EQ(Expand(stored, 0, 12345, 2, MethodStored, &out), Result::Ok);
    EXPECT_EQ(out, stored.plain);

    // Size 0 or negative: the source is not touched.
    for (int32_t size : {0, -1}) {
        TStowix c;
        TMemoryStream src(stored.coded);
        TMemoryStream dst;
        c.ExpandStream(dst, src, size, 0, 99, MethodStored, "NON", 0);
        EXPECT_EQ(src.Position(), 0);
        EXPECT_TRUE(dst.Bytes().empty());
    }

    // A stored entry that claims more than the source holds: the copy raises.
    TStowix c;
    TMemoryStream src(stored.coded);
    TMemoryStream dst;
    // The source holds 12 bytes and 100 are asked for.
    EXPECT_THROW(c.ExpandStream(dst, src, 100, 100, 0, MethodStored, "NON", 0), EReadError);
}

TEST(ExpandStream, CustomAndUnknownMethods) {
    Entry e{testsupport::FromString("xyz"), testsupport::FromString("XYZ")};
    // Without a handler, or for a method above 4, nothing is read: only a
    // checksum of 0 passes.
    EXPECT_EQ(Expand(e, 0, 0, 0, MethodCustom), Result::Ok);
    // With no codec and no handler the sum stays 0, which does not match 5.
    EXPECT_EQ(Expand(e, 0, 5, 0, MethodCustom), Result::BadChecksum);
    EXPECT_EQ(Expand(e, 0, 0, 0, 9), Result::Ok);

    TStowix c;
    ShortString seenId;
    // The handler must read the source, write the output and set the sum itself, for ExpandStream
    // compares that sum with the entry's checksum. Here 'x' (120) becomes 'X' (88), and "XYZ" sums
    // to 88 + 89 + 90 = 267.
    c.OnExpand = [&](TStream& dest, TStream& source, int32_t srcSize, int32_t, const ShortString& id, int32_t& sum) {
        seenId = id;
        Bytes b(static_cast<std::size_t>(srcSize));
        source.ReadBuffer(b.data(), srcSize);
        for (auto& x : b) x = static_cast<uint8_t>(x - 32);
        dest.WriteBuffer(b.data(), srcSize);
        sum = static_cast<int32_t>(ByteSum(b));
    };
    TMemoryStream src(e.coded);
    TMemoryStream dst;
    c.ExpandStream(dst, src, 3, 3, static_cast<int32_t>(ByteSum(e.plain)), MethodCustom, "MY1", 0);
    EXPECT_EQ(dst.Bytes(), e.plain);
    EXPECT_EQ(seenId, "MY1");
}

TEST(ExpandStream, ElapsedTicksIsSet) {
    TStowix c;
    // A negative start value shows that the field is really written, as the check below wants at
    // least 0.
    c.ElapsedTicks = -12345;
    Entry e = RleEntry(PlainBytes(100000));
    TMemoryStream src(e.coded);
    TNullStream dst;
    c.ExpandStream(dst, src, static_cast<int32_t>(e.coded.size()), 100000, static_cast<int32_t>(ByteSum(e.plain)),
                   MethodRLE, "RLE", 0);
    EXPECT_GE(c.ElapsedTicks, 0);
    EXPECT_LT(c.ElapsedTicks, 60000);
}

TEST(ExpandStream, CancelledEntryFailsItsChecksumUnlessThatIsZero) {
    TStowix c;
    // Setting the progress value to -1 is how a handler cancels.
    c.OnShowProgress = [](int32_t& p) { p = -1; };
    const Bytes in = PlainBytes(5000);
    TMemoryStream src2(in);
    TMemoryStream dst2;
    // The cancelled run writes nothing and sums to 0, which is not the sum of the 5000 bytes, so a
    // cancel shows up as a bad checksum.
    EXPECT_THROW(c.ExpandStream(dst2, src2, 5000, 5000, static_cast<int32_t>(ByteSum(in)), MethodRLE, "RLE", 0),
                 EBadChecksum);
    // A fresh source is needed because the first run has already read from the other. This time
    // the sum 0 equals the checksum 0 and nothing is raised.
    TMemoryStream src3(in);
    EXPECT_NO_THROW(c.ExpandStream(dst2, src3, 5000, 5000, 0, MethodRLE, "RLE", 0));
}

TEST(ExpandStream, DamagedMethod4EntryFailsItsChecksumAndACutOneIsCutShort) {
    const Bytes plain = testsupport::TextLike(30000, 11);
    const Bytes coded = lh5test::Compress(plain);
    uint32_t sum = 0;
    for (uint8_t b : plain) sum += b;
    // The declared size stays 30000 whatever coded data are passed, so too little data shows as a
    // shortfall and not as a smaller entry.
    auto expand = [&](const Bytes& stored) {
        TMemoryStream src(stored);
        TNullStream dst;
        TStowix c;
        c.ExpandStream(dst, src, static_cast<int32_t>(stored.size()), 30000, static_cast<int32_t>(sum), MethodLH5,
                       ShortString("LH5"), 0);
    };
    // A flipped bit in data that hold enough bits for the size (zero bytes
    // behind them): the entry decodes to its size and the checksum tells.
    Bytes damaged = coded;
    damaged[damaged.size() / 3] ^= 0x04;
    damaged.resize(coded.size() * 4, 0);
    EXPECT_THROW(expand(damaged), EBadChecksum);
    // Half the data: the decoder runs dry and the entry ends there.
    EXPECT_THROW(expand(Bytes(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(coded.size() / 2))),
                 ECutShort);
}

TEST(ExpandStream, BadTableOfALockedEntryReportsTheKey) {
    lh5test::BitWriter w;
    w.Put(16, 1);
    w.Put(5, 0).Put(5, 3).Put(9, 1);   // a char code that is incomplete
    Bytes stream = w.Finish();
    {
        TMemoryStream src(stream);
        TMemoryStream dst;
        TStowix c;
        // For an unlocked entry the decoder's own exception comes through unchanged.
        EXPECT_THROW(c.ExpandStream(dst, src, static_cast<int32_t>(stream.size()), 10, 0, MethodLH5,
                                    ShortString("LH5"), 0),
                     ELZHBadDecodeTable);
    }
    TMemoryStream src(stream);
    TMemoryStream dst;
    TStowix c;
    c.Key = 1234;
    // The same bytes in a locked entry: the table error is replaced by the key error, since a
    // wrong key is the likelier cause there.
    EXPECT_THROW(c.ExpandStream(dst, src, static_cast<int32_t>(stream.size()), 10, 0, MethodLH5, ShortString("LH5"), 1),
                 EInvalidKey);
}

TEST(RunCodec, MethodWithoutCodecIsNoSilentSuccess) {
    TStowix c;
    Bytes in = PlainBytes(10);
    TMemoryStream src(in);
    TMemoryStream dst;
    int32_t sum = 0;
    // A method number without a codec runs nothing and reports the empty sum.
    c.RunCodec(dst, src, 10, 10, 7, sum, cpExpand, false);
    // A sum of 0 is what lets ExpandStream notice the missing codec: an entry with any other
    // checksum fails.
    EXPECT_EQ(sum, 0);
    EXPECT_TRUE(dst.Bytes().empty());
}

}  // namespace stowix
