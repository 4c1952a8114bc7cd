// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/icon_file.h"

#include <string>

#include "platform/rtl/exceptions.h"

namespace stowix {

namespace {
// The order is part of the output: pixels store positions in this table, and EncodeIcon16 writes
// the table in the same order.
constexpr TRGB kPalette[16] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// Compares squared distances in RGB; -1 marks that nothing has been compared yet, and a tie keeps
// the lower index. (200, 200, 200) is 192 from entry 7 and 9075 from white, so it becomes 7.
int Nearest(TRGB c) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = long(c.R) - kPalette[i].R, dg = long(c.G) - kPalette[i].G, db = long(c.B) - kPalette[i].B;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Low byte first, as icon files require: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace

// The mask wraps any index into the table: 16 gives entry 0, -1 entry 15.
TRGB StandardColor(int index) { return kPalette[index & 15]; }

std::vector<uint8_t> EncodeIcon16(const TBitmap& picture) {
    const int w = picture.Width(), h = picture.Height();
    if (w < 1 || h < 1 || w > 256 || h > 256)
        throw Exception("icon: a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                        " cannot be an icon (1 to 256 pixels a side)");
    // Rows of both bitmaps are padded to four bytes.
    const uint32_t colourRow = ((uint32_t(w) * 4 + 31) / 32) * 4;
    // A width of 17 needs 68 bits of colour, padded to 12 bytes, and 17 bits of mask, padded to 4.
    const uint32_t maskRow = ((uint32_t(w) + 31) / 32) * 4;
    // Header, 16 palette entries and both bitmaps: 32 x 32 gives 40 + 64 + (16 + 4) * 32 = 744.
    const uint32_t imageBytes = 40 + 16 * 4 + (colourRow + maskRow) * uint32_t(h);

    std::vector<uint8_t> out;
    out.reserve(22 + imageBytes);
    Put16(out, 0);  // the directory: reserved, type 1 (icon), one image
    Put16(out, 1);
    Put16(out, 1);
    out.push_back(uint8_t(w == 256 ? 0 : w));  // 0 stands for 256
    out.push_back(uint8_t(h == 256 ? 0 : h));
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits a pixel
    Put32(out, imageBytes);
    // 6 bytes of directory header plus one 16-byte entry.
    Put32(out, 22);  // where the image starts

    Put32(out, 40);  // BITMAPINFOHEADER; the height counts colour and mask
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h) * 2);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // uncompressed
    Put32(out, (colourRow + maskRow) * uint32_t(h));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 0);
    // Palette entries are stored blue first, with a zero fourth byte.
    for (const TRGB& c : kPalette) {
        out.push_back(c.B);
        out.push_back(c.G);
        out.push_back(c.R);
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {  // bottom-up
        std::vector<uint8_t> row(colourRow, 0);
        for (int x = 0; x < w; ++x) {
            const auto index = static_cast<uint8_t>(Nearest(picture.Pixel(x, y)));
            // Two pixels share a byte, the left one in the high half: indices 7 and 12 give 0x7C.
            row[std::size_t(x / 2)] |= x % 2 == 0 ? uint8_t(index << 4) : index;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), std::size_t(maskRow) * std::size_t(h), 0);  // every pixel opaque
    return out;
}

}  // namespace stowix
