// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tests/codecs/lzh/lzh_coding.h"

#include "codecs/frame/coding_frame.h"
#include "codecs/lzh/lzh.h"
#include "codecs/lzh/lzh_model.h"
#include "tests/codecs/frame/frame_run.h"

namespace stowix {

namespace lzhtest {

Bytes Compress(const Bytes& in, bool unlimited) {
    frametest::FrameRun run;
    run.Mode = cpCompress;
    run.NoOutputLimit = unlimited;
    return frametest::CodeBytes(in, run, LZHCompress);
}

Bytes Expand(const Bytes& coded, int32_t destSize, int32_t* checksum) {
    return frametest::CodeBytes(coded, {}, [destSize](CodingFrame& f) { LZHExpand(f, destSize); }, checksum);
}

// The model has to be set up before the first symbol. src_ stays empty; it and dst_ are declared
// ahead of frame_, so they outlive the frame working on them.
StreamWriter::StreamWriter() : st_(lzh::AllocateState()) {
    lzh::InitModel(*st_);
    CodingFrame::Settings s;
    s.Mode = cpExpand;  // no output allowance
    frame_ = std::make_unique<CodingFrame>(src_, dst_, s);
}

StreamWriter& StreamWriter::Literal(uint8_t b) {
    out_.WriteSymbol(*frame_, *st_, b);
    return *this;
}

StreamWriter& StreamWriter::Match(unsigned length, unsigned offset) {
    // Match lengths follow the 256 literals in the symbol range: length 3 becomes 256, length 60
    // becomes 313. The offset is the distance less one.
    out_.WriteSymbol(*frame_, *st_, length + 253);
    out_.WritePosition(*frame_, offset);
    return *this;
}

Bytes StreamWriter::Finish() {
    // The last bits reach the frame first, filled up to a byte, and then dst_; in the other order
    // dst_ would miss them.
    out_.FlushBits(*frame_);
    frame_->FlushOutput();
    return dst_.Bytes();
}

}  // namespace lzhtest

}  // namespace stowix
