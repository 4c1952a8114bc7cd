// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// TBitmap: pixels in memory, and the reader of Windows bitmap files. This
// file depends on nothing but the headers it includes, so the fuzz target
// can build it on its own.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/vcl/graphics.h"

namespace stowix {

namespace {

// Decodes uncompressed 24-bit bitmap files into tightly packed RGB bytes, top row first, and looks
// up single pixels in them. The little-endian readers check no bounds, so FromBmp tests the file's
// length before using them. It validates the header, copies the rows and hands the result to the
// constructor, which checks the buffer against the dimensions again.
uint32_t Le32(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace

TBitmap::TBitmap(int width, int height, std::vector<uint8_t> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb)) {
    // The signs are tested first, since a negative size would turn into a huge std::size_t. A 0 by
    // 0 bitmap with no data passes.
    if (width < 0 || height < 0 || rgb_.size() != std::size_t(width) * std::size_t(height) * 3)
        throw Exception("bitmap: pixel data does not match " + std::to_string(width) + " x " +
                        std::to_string(height));
}

TRGB TBitmap::Pixel(int x, int y) const {
    // Outside the picture the result is a default TRGB, not an error.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const std::size_t at = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
    return {rgb_[at], rgb_[at + 1], rgb_[at + 2]};
}

TBitmap TBitmap::FromBmp(std::span<const uint8_t> file) {
    // 54 bytes are the 14-byte file header plus the 40-byte info header, which covers every field
    // read below.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') throw Exception("bitmap: not a Windows bitmap file");
    const uint32_t dataAt = Le32(file, 10);
    const uint32_t infoSize = Le32(file, 14);
    if (infoSize < 40) throw Exception("bitmap: unsupported header");
    const auto width = static_cast<int32_t>(Le32(file, 18));
    const auto height = static_cast<int32_t>(Le32(file, 22));
    const uint16_t bits = Le16(file, 28);
    const uint32_t compression = Le32(file, 30);
    if (bits != 24 || compression != 0) throw Exception("bitmap: only 24 bits a pixel, uncompressed");
    // Keep within a size that fits every product below in 32 bits.
    if (width <= 0 || width > 4096 || height == 0 || height < -4096 || height > 4096)
        throw Exception("bitmap: bad size");
    const bool bottomUp = height > 0;
    // The size check above has excluded the one negative height whose negation would overflow.
    const int h = bottomUp ? height : -height;
    // Stored rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    // dataAt is compared first so that the subtraction cannot wrap around.
    if (dataAt > file.size() || file.size() - dataAt < stride * std::size_t(h))
        throw Exception("bitmap: pixel data cut short");
    std::vector<uint8_t> rgb(std::size_t(width) * std::size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        // With 3 rows stored bottom-up, output row 0 comes from stored row 2.
        const std::size_t row = dataAt + stride * std::size_t(bottomUp ? h - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const std::size_t src = row + std::size_t(x) * 3;
            const std::size_t dst = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            rgb[dst] = file[src + 2];      // stored blue, green, red
            rgb[dst + 1] = file[src + 1];
            rgb[dst + 2] = file[src];
        }
    }
    return TBitmap(width, h, std::move(rgb));
}

}  // namespace stowix
