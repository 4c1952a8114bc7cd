// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The compressor: known streams, the match finder's choices, the output
// allowance.

#include <gtest/gtest.h>

#include "codecs/frame/coding_errors.h"
#include "tests/codecs/lzh/lzh_coding.h"

namespace stowix {

using namespace lzhtest;
using testsupport::FromHex;
using testsupport::FromString;
using testsupport::RandomBytes;
using testsupport::ToHex;

namespace {
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

TEST(LzhCompress, KnownStreams) {
    struct Case { const char* what; Bytes plain; Bytes coded; };
    const Case cases[] = {
        {"empty input writes nothing", {}, {}},
        {"one literal and seven fill bits", FromString("a"), FromHex("F6 80")},
        {"three literals, the tree adapting after each", FromString("abc"), FromHex("F6 FB BD E0")},
        // The 60 strings of spaces in front of the input are all equal, so
        // only the last inserted, at offset 59 from the first byte, is left.
        {"sixty spaces are one match into the prefilled window", Bytes(60, ' '),
         StreamWriter().Match(60, 59).Finish()},
        {"the same, byte for byte", Bytes(60, ' '), FromHex("C5 1D 80")},
        {"a match is found in the input itself", FromString("abcabcabc"),
         StreamWriter().Literal('a').Literal('b').Literal('c').Match(6, 2).Finish()},
        {"two shared bytes are no match", FromString("abcab"),
         StreamWriter().Literal('a').Literal('b').Literal('c').Literal('a').Literal('b').Finish()},
        // Behind a short input the ring holds cleared bytes, so a run of
        // zeros matches far beyond the input; the match is cut to what is
        // left, and one cut to two bytes or less is a literal.
        {"a match is cut to the input left", Bytes(4, 0), StreamWriter().Literal(0).Match(3, 0).Finish()},
        {"a match cut to two bytes is a literal", Bytes(3, 0),
         StreamWriter().Literal(0).Literal(0).Literal(0).Finish()},
        {"equally long matches: the nearest wins", FromString("xyzQxyzRxyzS"),
         StreamWriter().Literal('x').Literal('y').Literal('z').Literal('Q').Match(3, 3).Literal('R').Match(3, 3)
             .Literal('S').Finish()},
    };
    for (const Case& k : cases) EXPECT_EQ(ToHex(Compress(k.plain)), ToHex(k.coded)) << k.what;
}

TEST(LzhCompress, OutputIsAFunctionOfTheInput) {
    // Short inputs leave ring bytes unwritten that the search compares;
    // they are cleared, so repeated runs agree byte for byte.
    for (std::size_t n : {1u, 2u, 3u, 17u, 59u, 60u, 61u, 5000u}) {
        const Bytes in = Cat(RandomBytes(n / 2, static_cast<uint32_t>(n)), Bytes(n - n / 2, ' '));
        EXPECT_EQ(Compress(in), Compress(in)) << n;
    }
}

TEST(LzhCompress, OutputLongerThanTheInputIsRefused) {
    EXPECT_THROW(Compress(RandomBytes(1000, 9), false), EUnableToCompress);
    EXPECT_THROW(Compress(FromString("a"), false), EUnableToCompress);
    EXPECT_EQ(Compress(Bytes(1000, 'q'), false).size(), Compress(Bytes(1000, 'q')).size());
}

}  // namespace stowix
