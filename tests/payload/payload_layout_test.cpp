// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include "platform/rtl/streams.h"
#include "payload/payload_layout.h"
#include "tests/stub/stub_fixture.h"

namespace stowix {

using testsupport::FromString;

// The length is split in decimal: B0 + 256 * B1 holds n / 10 and B2 holds the last digit. For
// 216344 that is 21634 = 84 * 256 + 130, with 4 left over. 655359 = 65535 * 10 + 9 fills both
// bytes and the digit, so it is the largest length this split can write.
TEST(PayloadLayout, TrailerOfTheImageLength) {
    struct Case {
        int64_t n;
        uint8_t b0, b1, b2;
    } cases[] = {{216344, 130, 84, 4}, {0, 0, 0, 0}, {9, 0, 0, 9}, {655359, 255, 255, 9}, {2560, 0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const auto t = payload::Trailer::ForImageLength(c.n);
        EXPECT_EQ(t.B0, c.b0);
        EXPECT_EQ(t.B1, c.b1);
        EXPECT_EQ(t.B2, c.b2);
        EXPECT_EQ(t.Check, 222);
        EXPECT_EQ(t.ImageLength(), c.n);
    }
    // Reading sets no limit of 9 on B2: 0 * 10 + 255 is taken as 255, though ForImageLength would
    // write that length as 25, 0, 5.
    EXPECT_EQ((payload::Trailer{0, 0, 255, 222}.ImageLength()), 255);
}

TEST(PayloadLayout, ReadsTextsAndBlobStart) {
    payload::ConfigTexts t = payload::DefaultTexts();
    t[4] = "";
    t[9] = "3";
    t[10] = "2";
    auto file = stubtest::MakeStubFile(FromString("IMAGE"), t, FromString("abc"), FromString("de"));
    TMemoryStream m(file.data(), file.size());
    auto l = payload::ReadLayout(m);
    ASSERT_EQ(l.Problem, payload::LayoutProblem::None);
    // The image takes offsets 0 to 4 and one byte follows it, so the texts begin at 6.
    EXPECT_EQ(l.TextsStart, 6);
    // Counted from the end: 4 bytes of trailer, then the 3 + 2 blob bytes that texts 9 and 10
    // declare.
    EXPECT_EQ(l.BlobStart, static_cast<int64_t>(file.size()) - 4 - 5);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(l.Texts[static_cast<std::size_t>(k)], t[static_cast<std::size_t>(k)]);
    // The sum of the example stub: 216,344 + 1 + 321 texts.
    EXPECT_EQ(payload::EncodeTexts([] {
                  auto d = payload::DefaultTexts();
                  d[9] = "2603768";
                  d[10] = "15040868";
                  return d;
              }())
                  .size(),
              1u + 321u);
}

// Leading blanks and one sign are accepted; anything after the digits is not. A number outside
// int32_t gives no value instead of wrapping, so 2147483647 parses and 2147483648 does not.
TEST(PayloadLayout, DecimalSizes) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {{"2603768", 2603768}, {"0", 0},           {"  12", 12},          {"-5", -5},
                 {"+7", 7},            {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
                 {"2147483648", std::nullopt}, {"", std::nullopt}, {"12 ", std::nullopt}, {"1x", std::nullopt},
                 {"-", std::nullopt}, {"99999999999999999999", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(payload::ParseDecimal(c.text), c.value);
    }
}

}  // namespace stowix
