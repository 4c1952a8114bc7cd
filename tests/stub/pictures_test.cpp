// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "stub/pictures.h"

namespace stowix {

// Checks the setup picture by its size alone, and the icon by its size and then pixel by pixel,
// gathering its distinct colours before judging them.
TEST(Pictures, SizesAndTheIconsPalette) {
    const TBitmap picture = SetupPicture();
    EXPECT_EQ(picture.Width(), 63);
    EXPECT_EQ(picture.Height(), 57);
    const TBitmap icon = MainIcon();
    // Fatal, because the loops below read coordinates 0 to 31 whatever the icon's real size.
    ASSERT_EQ(icon.Width(), 32);
    ASSERT_EQ(icon.Height(), 32);
    // The icon keeps to the sixteen standard colours.
    const std::set<std::tuple<int, int, int>> palette = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
        {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::set<std::tuple<int, int, int>> used;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const TRGB c = icon.Pixel(x, y);
            used.insert({c.R, c.G, c.B});
        }
    // Each stray colour is reported once, however many pixels carry it.
    for (const auto& c : used) EXPECT_TRUE(palette.count(c)) << std::get<0>(c) << "," << std::get<1>(c) << "," << std::get<2>(c);
    // At least four colours: a blank icon of one black would pass the palette check.
    EXPECT_GT(used.size(), 3u);
}

}  // namespace stowix
