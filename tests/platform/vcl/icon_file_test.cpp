// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/vcl/icon_file.h"

namespace stowix {

namespace {
uint32_t Le(const std::vector<uint8_t>& b, std::size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + std::size_t(i));
    return v;
}

// The palette index of pixel (x, y) in the icon's colour bitmap (rows
// bottom-up, two pixels a byte, high nibble first).
int IndexAt(const std::vector<uint8_t>& ico, int w, int h, int x, int y) {
    const std::size_t row = ((std::size_t(w) * 4 + 31) / 32) * 4;
    const std::size_t bits = 22 + 40 + 64 + row * std::size_t(h - 1 - y);
    const uint8_t b = ico.at(bits + std::size_t(x / 2));
    return x % 2 == 0 ? b >> 4 : b & 15;
}
}  // namespace

TEST(IconFile, SixteenColourIconOfAPicture) {
    // 3 x 2: standard colours, one colour near silver, one near navy.
    std::vector<uint8_t> rgb = {255, 255, 255, 0, 0, 128, 255, 0, 0,  //
                                190, 190, 195, 10, 0, 120, 0, 0, 0};
    const TBitmap pic(3, 2, rgb);
    const auto ico = EncodeIcon16(pic);
    // Directory: type 1, one image of 3 x 2 in 16 colours, 4 bits, at 22.
    EXPECT_EQ(Le(ico, 0, 2), 0u);
    EXPECT_EQ(Le(ico, 2, 2), 1u);
    EXPECT_EQ(Le(ico, 4, 2), 1u);
    EXPECT_EQ(ico[6], 3);
    EXPECT_EQ(ico[7], 2);
    EXPECT_EQ(ico[8], 16);
    EXPECT_EQ(Le(ico, 12, 2), 4u);
    EXPECT_EQ(Le(ico, 18, 4), 22u);
    // Image: header height counts the colour bitmap and the mask.
    EXPECT_EQ(Le(ico, 22, 4), 40u);
    EXPECT_EQ(Le(ico, 26, 4), 3u);
    EXPECT_EQ(Le(ico, 30, 4), 4u);
    // Rows of 4 bytes for the colours and 4 for the mask: 40 + 64 + 2 * 8.
    EXPECT_EQ(Le(ico, 14, 4), 40u + 64u + 16u);
    EXPECT_EQ(ico.size(), 22u + 40u + 64u + 16u);
    const int expected[2][3] = {{15, 4, 9}, {7, 4, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            EXPECT_EQ(IndexAt(ico, 3, 2, x, y), expected[y][x]);
        }
    // The palette entries are blue, green, red, 0.
    const TRGB navy = StandardColor(4);
    EXPECT_EQ(ico[22 + 40 + 4 * 4], navy.B);
    EXPECT_EQ(ico[22 + 40 + 4 * 4 + 2], navy.R);
    // The mask leaves every pixel opaque.
    for (std::size_t i = ico.size() - 8; i < ico.size(); ++i) EXPECT_EQ(ico[i], 0);
}

TEST(IconFile, RefusesSizesAnIconCannotHave) {
    EXPECT_THROW(EncodeIcon16(TBitmap()), Exception);
    EXPECT_THROW(EncodeIcon16(TBitmap(257, 1, std::vector<uint8_t>(257 * 3))), Exception);
    const auto big = EncodeIcon16(TBitmap(256, 1, std::vector<uint8_t>(256 * 3)));
    EXPECT_EQ(big[6], 0);  // 256 is written as 0
}

}  // namespace stowix
