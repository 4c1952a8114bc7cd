// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include "codecs/frame/coding_errors.h"
#include "codecs/rle/rle_codec.h"
#include "tests/codecs/frame/frame_run.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;
using testsupport::FromHex;
using testsupport::ToHex;

namespace {
Bytes Code(const Bytes& in, TCProcessMode mode, bool unlimited = true) {
    frametest::FrameRun run;
    run.Mode = mode;
    // The limit is off by default because some examples grow, such as 94, which is coded as 94 00.
    run.NoOutputLimit = unlimited;
    return frametest::CodeBytes(in, run, mode == cpExpand ? RleExpand : RleCompress);
}
Bytes Repeat(uint8_t b, std::size_t n) { return Bytes(n, b); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

TEST(RunLength, ExamplesBothWays) {
    struct Case { Bytes plain; Bytes coded; };
    // A run of three or more becomes the byte, 94 and a count that includes that byte; a literal
    // 94 becomes 94 00, even when repeated. Counts end at 255, so 300 equal bytes split into 255
    // and 45 (2D), and 256 leave a single byte after the first run.
    const Case cases[] = {
        {FromHex("41 41 41 41 41"), FromHex("41 94 05")},
        {FromHex("41 41 42"), FromHex("41 41 42")},
        {FromHex("41 41 41 42 42 42"), FromHex("41 94 03 42 94 03")},
        {FromHex("94"), FromHex("94 00")},
        {FromHex("94 94 94"), FromHex("94 00 94 00 94 00")},
        {FromHex("00 00"), FromHex("00 00")},
        {Repeat(0x41, 300), FromHex("41 94 FF 41 94 2D")},
        {FromHex("41 41 41 94 94"), FromHex("41 94 03 94 00 94 00")},
        {{}, {}},
        {Repeat(0x41, 256), FromHex("41 94 FF 41")},
        {Cat(FromHex("00 00 00"), FromHex("01")), FromHex("00 94 03 01")},  // first byte 0 is no run of the start value
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ToHex(Code(k.plain, cpCompress)), ToHex(k.coded)) << ToHex(k.plain);
        EXPECT_EQ(ToHex(Code(k.coded, cpExpand)), ToHex(k.plain)) << ToHex(k.coded);
    }
}

TEST(RunLength, DecoderAcceptsEveryByteSequence) {
    struct Case { const char* what; Bytes coded; Bytes plain; };
    // A count of c writes c - 1 further copies of the previous byte. That byte starts as 0, so 94
    // 05 at the start gives four zeros, and after a run code it is 0x94.
    const Case cases[] = {
        {"lone escape at the end", FromHex("41 94"), FromHex("41 94")},
        {"run code at the start repeats 0", FromHex("94 05"), FromHex("00 00 00 00")},
        {"count 1 writes nothing", FromHex("41 94 01"), FromHex("41")},
        {"count 2 writes one copy", FromHex("41 94 02"), FromHex("41 41")},
        {"run behind a two-byte code repeats 0x94", FromHex("41 94 03 94 03"), FromHex("41 41 41 94 94")},
    };
    for (const Case& k : cases) EXPECT_EQ(ToHex(Code(k.coded, cpExpand)), ToHex(k.plain)) << k.what;
}

TEST(RunLength, EscapeRichInputCannotBeCompressed) {
    // Each 0x94 takes two bytes, so 100 of them would need 200, and the limit is switched on here.
    EXPECT_THROW(Code(Repeat(0x94, 100), cpCompress, false), EUnableToCompress);
}

TEST(RunLength, RoundTripsMixedInput) {
    Bytes in;
    // The lengths lie around the shortest coded run, 3, and the largest count, 255; 600 needs
    // three codes (255 + 255 + 90). n % 5 puts zero to four escape bytes after each run.
    for (std::size_t n : {1u, 2u, 3u, 254u, 255u, 256u, 257u, 600u}) {
        in = Cat(in, Repeat(static_cast<uint8_t>(n), n));
        in = Cat(in, Repeat(0x94, n % 5));
    }
    in = Cat(in, testsupport::RandomBytes(5000, 1));
    EXPECT_EQ(Code(Code(in, cpCompress), cpExpand), in);
}

}  // namespace stowix
