// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Colours and bitmaps.

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/vcl/graphics.h"

namespace stowix {

// Checks colour names and component order, then the reading of bitmap files. The bitmap tests
// share Bmp, which builds a file in memory whose pixels carry their own coordinates, so a swapped
// axis, flipped rows or a wrong stride shows as a wrong colour. One test reads such files in both
// row orders, the other expects an Exception for damaged ones.
TEST(Colors, NamesAndComponents) {
    EXPECT_EQ(ColorToString(clActiveCaption), "clActiveCaption");
    EXPECT_EQ(ColorToString(clWhite), "clWhite");
    EXPECT_EQ(ColorToString(0x00123456), "$00123456");
    EXPECT_EQ(ColorToRGB(0x00123456), (TRGB{0x56, 0x34, 0x12}));  // stored blue-green-red
    EXPECT_EQ(ColorToRGB(clActiveCaption), (TRGB{0, 0, 128}));
    EXPECT_EQ(ColorToRGB(clWindow), (TRGB{255, 255, 255}));
}

namespace {
// A 24-bit bitmap file of w x h whose pixel (x, y) is (x, y, 7) in R, G, B.
std::vector<uint8_t> Bmp(int w, int h, bool topDown) {
    // File rows are padded to a multiple of 4 bytes: w = 63 gives 189, stored as 192; w = 4 gives
    // 12, with no padding.
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> f(54 + std::size_t(stride * h));
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + std::size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    // A negative height marks rows stored from the top down.
    put32(22, uint32_t(topDown ? -h : h));
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int row = topDown ? y : h - 1 - y;
            const std::size_t at = 54 + std::size_t(row * stride + x * 3);
            // Coordinates must stay below 256 to survive the cast to a byte.
            f[at] = 7, f[at + 1] = uint8_t(y), f[at + 2] = uint8_t(x);
        }
    return f;
}
}  // namespace

TEST(Bitmap, ReadsBottomUpAndTopDownFilesWithRowPadding) {
    for (bool topDown : {false, true}) {
        const TBitmap b = TBitmap::FromBmp(Bmp(63, 57, topDown));  // 63 * 3 = 189: one byte of padding
        ASSERT_EQ(b.Width(), 63);
        ASSERT_EQ(b.Height(), 57);
        EXPECT_EQ(b.Pixel(0, 0), (TRGB{0, 0, 7}));
        EXPECT_EQ(b.Pixel(62, 56), (TRGB{62, 56, 7}));
        EXPECT_EQ(b.Pixel(10, 3), (TRGB{10, 3, 7}));
    }
}

TEST(Bitmap, RejectsWhatItCannotShow) {
    auto good = Bmp(4, 4, false);
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({});                                        // empty
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));  // pixels cut short
    auto eightBit = good;
    eightBit[28] = 8;
    bad.push_back(eightBit);
    auto rle = good;
    rle[30] = 1;
    bad.push_back(rle);
    auto huge = good;
    // Top byte of the little-endian width at 18, making it 0x7F000004; three times that overflows
    // 32 bits.
    huge[21] = 0x7F;  // width 2^31-ish
    bad.push_back(huge);
    auto dataPastEnd = good;
    // Moves the pixel data offset from 54 to 0x100036, far beyond the 102 bytes of the file.
    dataPastEnd[12] = 0x10;
    bad.push_back(dataPastEnd);
    auto notBm = good;
    notBm[0] = 'X';
    bad.push_back(notBm);
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_THROW(TBitmap::FromBmp(bad[i]), Exception) << i;
    // 2 x 2 pixels of 3 bytes need 12, so 11 is one short.
    EXPECT_THROW(TBitmap(2, 2, std::vector<uint8_t>(11)), Exception);
}

}  // namespace stowix
