#include "tests/codecs/lzh/lzh_coding.h"

#include "codecs/frame/coding_frame.h"
#include "archive/stowix.h"
#include "codecs/lzh/lzh_model.h"

namespace lzhtest {

Bytes Compress(const Bytes& in, bool unlimited) {
    TStowix c;
    if (unlimited) c.OutputReserve = -static_cast<int32_t>(in.size()) - 1024;
    TMemoryStream src(in);
    TMemoryStream dst;
    int32_t sum = 0;
    c.RunCodec(dst, src, static_cast<int32_t>(in.size()), 0, MethodLZH, sum, cpCompress, false);
    return dst.Bytes();
}

Bytes Expand(const Bytes& coded, int32_t destSize, int32_t* checksum) {
    TStowix c;
    TMemoryStream src(coded);
    TMemoryStream dst;
    int32_t sum = 0;
    c.RunCodec(dst, src, static_cast<int32_t>(coded.size()), destSize, MethodLZH, sum, cpExpand, false);
    if (checksum) *checksum = sum;
    return dst.Bytes();
}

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
    out_.WriteSymbol(*frame_, *st_, length + 253);
    out_.WritePosition(*frame_, offset);
    return *this;
}

Bytes StreamWriter::Finish() {
    out_.FlushBits(*frame_);
    frame_->FlushOutput();
    return dst_.Bytes();
}

}  // namespace lzhtest
