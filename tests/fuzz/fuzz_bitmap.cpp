// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The Windows bitmap reader of the window layer: any bytes give a bitmap or
// an Exception, never a crash or a read outside the input. The reader's file
// is built into this target directly (the fuzz build has no window layer).

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/vcl/bitmap.cpp"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const TBitmap b = TBitmap::FromBmp(std::span<const uint8_t>(data, size));
        // Every pixel is within the bitmap's own storage.
        volatile uint32_t sum = 0;
        for (int y = 0; y < b.Height(); y += 7)
            for (int x = 0; x < b.Width(); x += 7) sum = sum + b.Pixel(x, y).R;
    } catch (const Exception&) {
    }
    return 0;
}
