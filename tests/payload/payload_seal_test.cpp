// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The payload's tail and its seal on stub files built in memory: what the
// writer lays down, each rule that makes a present seal hold or not, the
// logical end of a signed Windows program, and that a changed or missing
// byte anywhere breaks the seal.

#include <gtest/gtest.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>
#include <functional>

#include "payload/payload_seal.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/payload/payload_files.h"

namespace stowix {

using payload::SealState;
using testsupport::Bytes;
using testsupport::FromString;

namespace {
payload::SealCheck Check(const Bytes& file) {
    TMemoryStream m(file.data(), file.size());
    return payload::CheckSeal(m);
}

payload::Layout LayoutOf(const Bytes& file) {
    TMemoryStream m(file.data(), file.size());
    return payload::ReadLayout(m);
}

const Bytes kData = FromString("data file");

Bytes SmallStub(const Bytes& image = FromString("IMAGE")) {
    const Bytes archive = stubtest::MakeArchive({{"oxa_s32.exe", FromString("#!/bin/sh\n")}}, MethodLZH);
    return stubtest::MakeStubFile(image, stubtest::ExampleTexts(), archive, kData);
}

payload::TailRecord Record(const char* tag, std::string bytes) {
    payload::TailRecord r;
    std::memcpy(r.Tag.data(), tag, 4);
    r.Bytes = std::move(bytes);
    return r;
}

// Where blob 2 ends in a fixture file (its trailer follows it directly).
std::size_t BlobsEnd(const Bytes& plain) { return plain.size() - 4; }

// A version 2 seal over `body` (everything in front of the tail) and `tail`
// as given, with the fields as given and a digest that fits them: so that
// only the rule under test fails.
struct Seal2 {
    Bytes tail;
    uint8_t algorithm = 1, flags = 0, reserved = 0;
    int64_t tailLengthDelta = 0;
    Bytes Build(const Bytes& plain) const {
        Bytes f(plain.begin(), plain.end() - 4);
        f.insert(f.end(), tail.begin(), tail.end());
        Bytes head(16, 0);
        std::memcpy(head.data(), "StwxSeal", 8);
        head[8] = 2;
        head[9] = algorithm;
        head[10] = flags;
        head[11] = reserved;
        stubtest::PutLe(head, 12, static_cast<uint32_t>(static_cast<int64_t>(tail.size()) + tailLengthDelta), 4);
        f.insert(f.end(), head.begin(), head.end());
        TMemoryStream view(f.data(), f.size());
        const payload::PeFields pe = payload::ReadPeFields(view);
        payload::SealDigest d((flags & 1) != 0 ? &pe : nullptr);
        d.Update(f.data(), f.size());
        d.Update(&plain[plain.size() - 4], 4);
        const auto digest = d.Finish();
        f.insert(f.end(), digest.begin(), digest.end());
        f.insert(f.end(), plain.end() - 4, plain.end());
        return f;
    }
};

Seal2 S(Bytes tail = {}, uint8_t algorithm = 1, uint8_t flags = 0, uint8_t reserved = 0, int64_t delta = 0) {
    Seal2 s;
    s.tail = std::move(tail);
    s.algorithm = algorithm;
    s.flags = flags;
    s.reserved = reserved;
    s.tailLengthDelta = delta;
    return s;
}

Bytes RecordBytes(const char* tag, const std::string& bytes, uint32_t length) {
    Bytes b(tag, tag + 4);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(length >> (8 * i)));
    b.insert(b.end(), bytes.begin(), bytes.end());
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(PayloadTail, WriterLaysDownRecordsPaddingSealAndTrailer) {
    const Bytes plain = SmallStub();
    const Bytes sealed = stubtest::Sealed(plain, 2, {Record("LICE", "licence text"), Record("ZZZ9", "")});
    const std::size_t end = BlobsEnd(plain);
    ASSERT_EQ(sealed.size() % 8, 0u);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<long>(end), sealed.begin()));
    EXPECT_TRUE(std::equal(plain.end() - 4, plain.end(), sealed.end() - 4));
    const Bytes records = Cat({RecordBytes("LICE", "licence text", 12), RecordBytes("ZZZ9", "", 0)});
    EXPECT_TRUE(std::equal(records.begin(), records.end(), sealed.begin() + static_cast<long>(end)));
    const std::size_t sealAt = sealed.size() - 36;
    const std::size_t padding = sealAt - end - records.size();
    EXPECT_LT(padding, 8u);
    for (std::size_t i = 0; i < padding; ++i) EXPECT_EQ(sealed[end + records.size() + i], 0);
    EXPECT_EQ(std::memcmp(&sealed[sealAt], "StwxSeal", 8), 0);
    EXPECT_EQ(sealed[sealAt + 8], 2);
    EXPECT_EQ(sealed[sealAt + 9], 1);
    EXPECT_EQ(sealed[sealAt + 10], 0);  // no PE
    EXPECT_EQ(sealed[sealAt + 11], 0);
    EXPECT_EQ(stubtest::Le32At(sealed, sealAt + 12), records.size() + padding);

    // The digest, made here with xxHash directly: every byte in front of
    // the digest field, then the trailer, most significant byte first.
    Bytes covered(sealed.begin(), sealed.begin() + static_cast<long>(sealAt + 16));
    covered.insert(covered.end(), sealed.end() - 4, sealed.end());
    XXH128_canonical_t want;
    XXH128_canonicalFromHash(&want, XXH3_128bits(covered.data(), covered.size()));
    EXPECT_EQ(std::memcmp(&sealed[sealAt + 16], want.digest, 16), 0);

    const auto c = Check(sealed);
    ASSERT_EQ(c.State, SealState::Intact) << c.Why;
    EXPECT_EQ(c.Version, 2);
    EXPECT_EQ(c.Digest, payload::HexOf(want.digest, 16));
    ASSERT_EQ(c.Records.size(), 2u);
    EXPECT_EQ(c.Records[0].Bytes, "licence text");
    const auto* lice = payload::FindRecord(c.Records, payload::kLicenceTag);
    ASSERT_NE(lice, nullptr);
    EXPECT_EQ(lice->Bytes, "licence text");

    // Without records the tail is padding alone; the plain file has none.
    const Bytes bare = stubtest::Sealed(plain);
    EXPECT_EQ(bare.size() % 8, 0u);
    EXPECT_EQ(Check(bare).State, SealState::Intact) << Check(bare).Why;
    EXPECT_EQ(Check(plain).State, SealState::Absent);
    EXPECT_TRUE(Check(plain).Digest.empty());

    // Each tag once; a version 1 seal carries none.
    TMemoryStream sink;
    payload::PayloadWriter twice(sink, 2, {});
    twice.AddRecord(payload::kLicenceTag, "a");
    EXPECT_THROW(twice.AddRecord(payload::kLicenceTag, "b"), Exception);
    EXPECT_THROW(twice.AddRecord({'L', 'I', 'C', '\n'}, "b"), Exception);
    payload::PayloadWriter old(sink, 1, {});
    EXPECT_THROW(old.AddRecord(payload::kLicenceTag, "a"), Exception);
}

TEST(PayloadTail, VersionOneSealIsReadAsBefore) {
    const Bytes plain = SmallStub();
    const Bytes sealed = stubtest::Sealed(plain, 1);
    ASSERT_EQ(sealed.size(), plain.size() + 25);
    const std::size_t at = BlobsEnd(plain);
    EXPECT_EQ(std::memcmp(&sealed[at], "StwxSeal", 8), 0);
    EXPECT_EQ(sealed[at + 8], 1);
    Bytes covered(sealed.begin(), sealed.begin() + static_cast<long>(at));
    covered.insert(covered.end(), sealed.end() - 4, sealed.end());
    XXH128_canonical_t want;
    XXH128_canonicalFromHash(&want, XXH3_128bits(covered.data(), covered.size()));
    EXPECT_EQ(std::memcmp(&sealed[at + 9], want.digest, 16), 0);
    const auto c = Check(sealed);
    EXPECT_EQ(c.State, SealState::Intact) << c.Why;
    EXPECT_EQ(c.Version, 1);
    // Version 1 leaves a PE image's checksum as the image has it.
    const Bytes pe = SmallStub(stubtest::FakePeImage());
    const Bytes peSealed = stubtest::Sealed(pe, 1);
    EXPECT_EQ(stubtest::Le32At(peSealed, stubtest::kFakePeCheckSumAt), 0x12345678u);
    EXPECT_EQ(Check(peSealed).State, SealState::Intact);
}

TEST(PayloadTail, AFlippedByteAnywhereOrAShortFileBreaksIt) {
    for (int version : {1, 2}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const Bytes sealed = stubtest::Sealed(SmallStub(), version, version == 2 ? std::vector{Record("LICE", "L")}
                                                                                 : std::vector<payload::TailRecord>{});
        const std::size_t sealAt = sealed.size() - 4 - (version == 2 ? 36 - 4 : 25);
        // The seal's identity (its magic, and the version byte of version 2)
        // is what makes it present: changed, the file reads as one without
        // a seal, which a run takes as it is and --check does not vouch for.
        constexpr std::size_t identity = 9;
        for (std::size_t i = 0; i < sealed.size(); ++i) {
            for (uint8_t bit : {uint8_t{0x01}, uint8_t{0x80}}) {
                Bytes b = sealed;
                b[i] ^= bit;
                const auto c = Check(b);
                const bool inIdentity = i >= sealAt && i < sealAt + identity;
                EXPECT_EQ(c.State, inIdentity ? SealState::Absent : SealState::Broken)
                    << "byte " << i << " of " << sealed.size() << " bit " << int{bit};
                if (c.State == SealState::Broken) {
                    EXPECT_FALSE(c.Why.empty());
                }
            }
        }
        for (std::size_t n = 0; n < sealed.size(); ++n) {
            const Bytes cut(sealed.begin(), sealed.begin() + static_cast<long>(n));
            EXPECT_EQ(Check(cut).State, SealState::Broken) << "cut to " << n << " bytes";
        }
    }
}

TEST(PayloadTail, EachRuleOfAPresentSeal) {
    const Bytes plain = SmallStub();
    const Bytes pePlain = SmallStub(stubtest::FakePeImage());
    const Bytes lice = RecordBytes("LICE", "text", 4);
    struct Case {
        const char* what;
        Seal2 seal;
        bool pe;
        std::string why;  // empty: the seal holds
    };
    const std::vector<Case> cases = {
        {"no records, no padding", S(), false, ""},
        {"a record and its padding", S(Cat({lice, Bytes(4, 0)})), false, ""},
        {"an unknown tag is skipped", S(Cat({RecordBytes("XYZ1", "??", 2), lice, Bytes(2, 0)})), false, ""},
        {"an empty record", S(RecordBytes("EMPT", "", 0)), false, ""},
        {"flag bit 0 on a PE", S(Bytes{}, 1, 1), true, ""},
        {"unknown algorithm", S(Bytes{}, 2), false, "algorithm 2 is not known"},
        {"unknown flag", S(Bytes{}, 1, 2), false, "unknown flags 2"},
        {"flag bit 0 without a PE", S(Bytes{}, 1, 1), false, "no PE"},
        {"byte 11", S(Bytes{}, 1, 0, 1), false, "byte 11 is 1"},
        {"the tail longer than what lies there", S(lice, 1, 0, 0, 1), false, "blob 2 ends at"},
        {"the tail shorter than what lies there", S(lice, 1, 0, 0, -1), false, "blob 2 ends at"},
        {"a tag given twice", S(Cat({lice, lice})), false, "record LICE twice"},
        {"a record past the seal", S(RecordBytes("LICE", "text", 5)), false, "runs past the seal"},
        {"a tag that is no tag", S(RecordBytes("LI\nE", "text", 4)), false, "no tag of four ASCII"},
        {"padding that is not zeros", S(Cat({lice, Bytes{0, 0, 1}})), false, "padding"},
        {"8 bytes of zeros are no padding", S(Bytes(8, 0)), false, "no tag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Check(c.seal.Build(c.pe ? pePlain : plain));
        if (c.why.empty()) {
            EXPECT_EQ(r.State, SealState::Intact) << r.Why;
        } else {
            EXPECT_EQ(r.State, SealState::Broken);
            EXPECT_NE(r.Why.find(c.why), std::string::npos) << r.Why;
        }
    }
    // A flag of 0 on a PE: its fields are covered like every other byte.
    const payload::PeFields noPe;  // the writer told the image is no PE
    const Bytes flag0 = stubtest::Sealed(pePlain, 2, {}, &noPe);
    EXPECT_EQ(flag0[flag0.size() - 36 + 10], 0);
    EXPECT_EQ(Check(flag0).State, SealState::Intact) << Check(flag0).Why;
    for (std::size_t at : {stubtest::kFakePeCheckSumAt, stubtest::kFakePeSecurityAt + 4}) {
        Bytes b = flag0;
        b[at] ^= 0x40;
        EXPECT_EQ(Check(b).State, SealState::Broken) << at;
    }
}

TEST(PayloadTail, SignedWindowsProgramIsReadToItsLogicalEnd) {
    const Bytes packed = stubtest::Sealed(SmallStub(stubtest::FakePeImage()));
    ASSERT_EQ(packed[packed.size() - 36 + 10], 1);  // the PE fields read as zeros
    // The writer's checksum is the standard one of the whole file.
    EXPECT_EQ(stubtest::Le32At(packed, stubtest::kFakePeCheckSumAt), stubtest::ReferencePeChecksum(packed, stubtest::kFakePeCheckSumAt));
    EXPECT_EQ(Check(packed).State, SealState::Intact) << Check(packed).Why;

    const Bytes signed_ = stubtest::FakeSigned(packed, 1000);
    ASSERT_EQ(signed_.size(), packed.size() + 1000);  // no padding needed
    const payload::Layout l = LayoutOf(signed_);
    ASSERT_EQ(l.Problem, payload::LayoutProblem::None);
    EXPECT_EQ(l.End, static_cast<int64_t>(packed.size()));
    EXPECT_EQ(l.Signed.Start, static_cast<int64_t>(packed.size()));
    EXPECT_EQ(l.Signed.Size, 1000);
    auto c = Check(signed_);
    EXPECT_EQ(c.State, SealState::Intact) << c.Why;
    EXPECT_EQ(c.Signed.Size, 1000);
    EXPECT_EQ(payload::SignatureText(c.Signed),
              "present (offset " + std::to_string(packed.size()) + ", size 1000), not verified here");

    // A payload byte flipped after signing, and the signed file cut short.
    Bytes flipped = signed_;
    flipped[packed.size() - 60] ^= 0x01;
    EXPECT_EQ(Check(flipped).State, SealState::Broken);
    EXPECT_EQ(Check(Bytes(signed_.begin(), signed_.end() - 1)).State, SealState::Broken);

    // The security directory taken only when it ends the file and starts
    // past the image.
    Bytes notAtEnd = signed_;
    notAtEnd.push_back(0);
    EXPECT_EQ(LayoutOf(notAtEnd).End, static_cast<int64_t>(notAtEnd.size()));
    // Inside the image: the four bytes in front of the table's start read
    // as a trailer give an image longer than that start.
    Bytes insideImage = signed_;
    const Bytes farTrailer = {0xFF, 0xFF, 9, 222};
    std::copy(farTrailer.begin(), farTrailer.end(), insideImage.begin() + 0x300 - 4);
    stubtest::PutLe(insideImage, stubtest::kFakePeSecurityAt, 0x300, 4);
    stubtest::PutLe(insideImage, stubtest::kFakePeSecurityAt + 4, static_cast<uint32_t>(signed_.size()) - 0x300, 4);
    EXPECT_EQ(LayoutOf(insideImage).End, static_cast<int64_t>(insideImage.size()));
    EXPECT_FALSE(LayoutOf(insideImage).Signed.Present());

    // A version 1 seal covers the fields a signer rewrites: such an
    // installer checks as damaged once signed.
    const Bytes v1 = stubtest::FakeSigned(stubtest::Sealed(SmallStub(stubtest::FakePeImage()), 1));
    EXPECT_EQ(Check(v1).State, SealState::Broken);
    // Unsealed (its length a multiple of 8 by spare bytes) and signed:
    // found, and the run goes on.
    Bytes unsealed = SmallStub(stubtest::FakePeImage());
    unsealed.insert(unsealed.end() - 4, (8 - unsealed.size() % 8) % 8, 'z');
    unsealed = stubtest::FakeSigned(unsealed);
    EXPECT_EQ(Check(unsealed).State, SealState::Absent);
    EXPECT_TRUE(Check(unsealed).Signed.Present());
}

TEST(PayloadTail, WithoutASealSpareBytesAreNoFault) {
    Bytes extra = SmallStub();
    extra.insert(extra.end() - 4, 3, 'z');
    EXPECT_EQ(Check(extra).State, SealState::Absent);
    TMemoryStream m(extra.data(), extra.size());
    const payload::Blobs b = payload::LocateBlobs(payload::ReadLayout(m));
    EXPECT_TRUE(b.Problem.empty()) << b.Problem;
    EXPECT_EQ(b.Spare(), 3);
}

TEST(PayloadTail, RemovingACertificateTableGivesTheUnsignedImage) {
    const Bytes image = stubtest::FakePeImage(1000);
    Bytes signed_ = stubtest::FakeSigned(image, 64);
    EXPECT_TRUE(payload::RemoveCertificateTable(signed_));
    Bytes want = image;
    stubtest::PutLe(want, stubtest::kFakePeCheckSumAt, 0xCAFE, 4);  // the checksum is pack's to write
    EXPECT_EQ(signed_, want);
    EXPECT_FALSE(payload::RemoveCertificateTable(signed_));
    Bytes inside = stubtest::FakeSigned(image, 64);
    inside.push_back(0);
    EXPECT_THROW(payload::RemoveCertificateTable(inside), Exception);
}

TEST(PayloadTail, PeChecksumOverChunksOfAnyLength) {
    for (std::size_t size : {0u, 1u, 2u, 255u, 4096u, 70001u}) {
        Bytes f = testsupport::RandomBytes(size, static_cast<uint32_t>(size));
        if (size >= 8) std::fill_n(f.begin() + 4, 4, 0);  // the field, as the caller zeroes it
        for (std::size_t chunk : {1u, 3u, 4096u}) {
            payload::PeChecksum sum;
            for (std::size_t at = 0; at < f.size(); at += chunk) sum.Update(&f[at], std::min(chunk, f.size() - at));
            EXPECT_EQ(sum.Finish(), stubtest::ReferencePeChecksum(f, size >= 8 ? 4 : size + 8)) << size << " by " << chunk;
        }
    }
}

}  // namespace stowix
