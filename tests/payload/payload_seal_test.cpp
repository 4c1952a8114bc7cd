// The seal on stub files built in memory: where it sits, what it covers, and
// that a changed or missing byte anywhere breaks it.

#include <gtest/gtest.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

#include "platform/rtl/streams.h"
#include "payload/payload_seal.h"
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

Bytes SmallStub() {
    const Bytes archive = stubtest::MakeArchive({{"oxa_s32.exe", FromString("#!/bin/sh\n")}}, MethodLZH);
    return stubtest::MakeStubFile(FromString("IMAGE"), stubtest::ExampleTexts(), archive, FromString("data file"));
}
}  // namespace

TEST(PayloadSeal, SitsBeforeTheTrailerAndCoversEveryOtherByte) {
    const Bytes plain = SmallStub();
    const Bytes sealed = stubtest::Sealed(plain);
    ASSERT_EQ(sealed.size(), plain.size() + payload::kSealSize);
    const std::size_t at = plain.size() - payload::kTrailerSize;
    // Everything in front of the seal and the trailer behind it are as before.
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<long>(at), sealed.begin()));
    EXPECT_TRUE(std::equal(plain.end() - 4, plain.end(), sealed.end() - 4));
    EXPECT_EQ(std::memcmp(&sealed[at], "StwxSeal", 8), 0);
    EXPECT_EQ(sealed[at + 8], 1);  // XXH3-128

    // The digest, made here with xxHash directly: the bytes in front, then
    // the trailer, stored most significant byte first.
    Bytes covered(sealed.begin(), sealed.begin() + static_cast<long>(at));
    covered.insert(covered.end(), sealed.end() - 4, sealed.end());
    XXH128_canonical_t want;
    XXH128_canonicalFromHash(&want, XXH3_128bits(covered.data(), covered.size()));
    EXPECT_EQ(std::memcmp(&sealed[at + 9], want.digest, 16), 0);

    const auto c = Check(sealed);
    EXPECT_EQ(c.State, SealState::Intact) << c.Why;
    EXPECT_EQ(c.Digest, payload::HexOf(want.digest, 16));
    EXPECT_EQ(Check(plain).State, SealState::Absent);
    EXPECT_TRUE(Check(plain).Digest.empty());
}

TEST(PayloadSeal, AFlippedByteAnywhereOrAShortFileBreaksIt) {
    const Bytes sealed = stubtest::Sealed(SmallStub());
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        for (uint8_t bit : {uint8_t{0x01}, uint8_t{0x80}}) {
            Bytes b = sealed;
            b[i] ^= bit;
            const auto c = Check(b);
            EXPECT_EQ(c.State, SealState::Broken) << "byte " << i << " of " << sealed.size() << " bit " << int{bit};
            EXPECT_FALSE(c.Why.empty());
        }
    }
    for (std::size_t n = 0; n < sealed.size(); ++n) {
        const Bytes cut(sealed.begin(), sealed.begin() + static_cast<long>(n));
        EXPECT_EQ(Check(cut).State, SealState::Broken) << "cut to " << n << " bytes";
    }
}

TEST(PayloadSeal, WhatBreaksItIsSaid) {
    const Bytes sealed = stubtest::Sealed(SmallStub());
    const std::size_t at = sealed.size() - 4 - payload::kSealSize;
    struct Case {
        const char* what;
        std::size_t index;
        uint8_t value;
        std::string why;
    } cases[] = {
        {"data byte", at - 1, 'X', "do not match the seal's digest"},
        {"magic", at, 's', "not a seal"},
        {"unknown algorithm", at + 8, 7, "algorithm 7 is not known"},
        {"digest", at + 20, 0, "do not match the seal's digest"},
        {"image length in the trailer", sealed.size() - 4, 6, "image length is wrong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = sealed;
        ASSERT_NE(b[c.index], c.value);
        b[c.index] = c.value;
        const auto r = Check(b);
        EXPECT_EQ(r.State, SealState::Broken);
        EXPECT_NE(r.Why.find(c.why), std::string::npos) << r.Why;
    }
    // An unsealed stub with bytes it does not account for is not taken as
    // unsealed: what stands there is unknown.
    Bytes extra = SmallStub();
    extra.insert(extra.end() - 4, 3, 'z');
    EXPECT_EQ(Check(extra).State, SealState::Broken);
}

}  // namespace stowix
