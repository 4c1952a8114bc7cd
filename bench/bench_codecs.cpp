// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The LZ methods (2 and 4) in each direction, in memory, on text-like and
// binary-like data (4 MiB each). Throughput is counted in uncompressed bytes both ways.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr std::size_t kSize = 4u << 20;

// Linear congruential step modulo 2^32; x is the caller's state and is updated in place, so a
// fixed seed gives the same corpus on every run. The low bits of such a generator repeat with
// short periods, so the lowest eight are dropped and the result is a 24-bit number.
uint32_t Next(uint32_t& x) {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
}

// Words drawn with a skewed choice from a small vocabulary, with spaces,
// punctuation and line breaks.
Bytes Text() {
    static const char* const words[] = {"the", "of", "and", "a", "to", "in", "is", "archive", "stream",
                                        "window", "compress", "setup", "file", "entry", "method", "header",
                                        "checksum", "directory", "program", "temporary", "expand", "data"};
    constexpr std::size_t n = sizeof(words) / sizeof(words[0]);
    Bytes out;
    uint32_t x = 1;
    std::size_t col = 0;
    while (out.size() < kSize) {
        const uint32_t r = Next(x);
        // Scaling the index by 1/3, 2/3 or 3/3 favours the front of the list. With n = 22, r = 43
        // gives 21 * 2 / 3 = 14, "method"; r = 21 gives 21 * 1 / 3 = 7, "archive".
        const char* w = words[(r % n) * (r % 3 + 1) / 3 % n];
        for (const char* p = w; *p; ++p) out.push_back(static_cast<uint8_t>(*p));
        // Counts a flat 8 per word whatever its length, so a line breaks after every ninth word
        // (72 > 70).
        col += 8;
        out.push_back(r % 11 == 0 ? ',' : ' ');
        if (col > 70) {
            out.push_back('\n');
            col = 0;
        }
    }
    // The loop can overshoot by part of a word or a line break; the cut makes the size exactly
    // kSize.
    out.resize(kSize);
    return out;
}

// Little-endian words of slowly moving counters, opcode-like runs and noise.
Bytes Binary() {
    Bytes out;
    uint32_t x = 7;
    uint32_t counter = 0x401000;
    while (out.size() < kSize) {
        const uint32_t r = Next(x);
        if (r % 3 == 0) {
            // Steps of 0 to 15 leave the upper bytes mostly unchanged between records, which gives
            // the codecs near-repeats to match.
            counter += r % 16;
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(counter >> (8 * b)));
        } else if (r % 3 == 1) {
            static const uint8_t ops[] = {0x48, 0x89, 0x8B, 0xE8, 0xC3, 0x00, 0xFF, 0x0F, 0x85};
            for (int b = 0; b < 3; ++b) out.push_back(ops[Next(x) % 9]);
        } else {
            for (int b = 0; b < 5; ++b) out.push_back(static_cast<uint8_t>(Next(x)));
        }
    }
    out.resize(kSize);
    return out;
}

// One whole coding run on fresh streams, so setup and allocation are part of the measured time.
// The byte sum is discarded.
Bytes Code(uint8_t method, const Bytes& in, int32_t destSize, TCProcessMode mode) {
    TStowix c;
    c.NoOutputLimit = true;
    TMemoryStream src(in);
    TMemoryStream dst;
    // Reserving up front keeps regrowth of the output vector out of the timing, unless compressed
    // data outgrows its input.
    dst.Bytes().reserve(mode == cpExpand ? static_cast<std::size_t>(destSize) : in.size());
    int32_t sum = 0;
    c.RunCodec(dst, src, static_cast<int32_t>(in.size()), destSize, method, sum, mode, false);
    return std::move(dst.Bytes());
}

// The first call builds both corpora, whichever is asked for; callers fetch theirs before the
// timed loop.
const Bytes& Corpus(bool text) {
    static const Bytes t = Text();
    static const Bytes b = Binary();
    return text ? t : b;
}

void Compress(benchmark::State& state, uint8_t method, bool text) {
    const Bytes& plain = Corpus(text);
    std::size_t coded = 0;
    for (auto _ : state) coded = Code(method, plain, 0, cpCompress).size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(plain.size());
}

void Expand(benchmark::State& state, uint8_t method, bool text) {
    const Bytes& plain = Corpus(text);
    // Compressed once, outside the timed loop, so only expansion is measured.
    const Bytes coded = Code(method, plain, 0, cpCompress);
    for (auto _ : state) benchmark::DoNotOptimize(Code(method, coded, static_cast<int32_t>(plain.size()), cpExpand));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

}  // namespace

BENCHMARK_CAPTURE(Compress, LZHText, MethodLZH, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compress, LZHBinary, MethodLZH, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expand, LZHText, MethodLZH, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expand, LZHBinary, MethodLZH, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compress, LH5Text, MethodLH5, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compress, LH5Binary, MethodLH5, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expand, LH5Text, MethodLH5, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expand, LH5Binary, MethodLH5, false)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
