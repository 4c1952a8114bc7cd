// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Coding helpers for the LZH tests: whole streams through a coding run on
// the frame, and hand-made streams written symbol by symbol with the
// compressor's own bit output and model.

#include <cstdint>
#include <memory>

#include "codecs/lzh/lzh_bit_output.h"
#include "codecs/lzh/lzh_state.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace lzhtest {

using testsupport::Bytes;

// Method 2 in compress mode; with unlimited, the output may outgrow the input.
Bytes Compress(const Bytes& in, bool unlimited = true);
// Method 2 in expand mode for DestSize bytes; checksum gets the byte sum.
Bytes Expand(const Bytes& coded, int32_t destSize, int32_t* checksum = nullptr);

// Writes a stream symbol by symbol, adapting the model as the expander will.
class StreamWriter {
public:
    StreamWriter();
    StreamWriter& Literal(uint8_t b);
    StreamWriter& Match(unsigned length, unsigned offset);
    Bytes Finish();

private:
    std::unique_ptr<lzh::LZHState> st_;
    TMemoryStream src_;
    TMemoryStream dst_;
    std::unique_ptr<CodingFrame> frame_;
    lzh::BitOutput out_;
};

}  // namespace lzhtest

}  // namespace stowix
