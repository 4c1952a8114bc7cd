// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "codecs/frame/coding_frame.h"

#include <algorithm>
#include <new>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace stowix {

namespace {
std::unique_ptr<uint8_t[]> AllocateBlock() {
    std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[CodingFrame::BufferSize]);
    if (!p) throw EOutOfMemory("Out of memory");
    return p;
}

uint32_t SumOf(const uint8_t* p, const uint8_t* end) {
    uint32_t s = 0;
    for (; p < end; ++p) s += *p;
    return s;
}

// XORs bytes [p, end) with the key, the first byte meeting key byte
// `position` mod 4.
void XorKey(uint8_t* p, const uint8_t* end, const std::array<uint8_t, 4>& key, uint32_t position) {
    for (; p < end; ++p, ++position) *p = ApplyKey(*p, key, position);
}
}  // namespace

CodingFrame::CodingFrame(TStream& source, TStream& dest, Settings settings)
    : source_(source), dest_(dest), progress_(std::move(settings.Progress)),
      InBuffer(AllocateBlock()), OutBuffer(AllocateBlock()) {
    blockStart_ = readPos_ = inputEnd_ = InBuffer.get();
    writePos_ = markPos_ = OutBuffer.get();
    outEnd_ = OutBuffer.get() + BufferSize;
    InputRemaining = settings.SourceSize;
    expanding_ = settings.Mode == cpExpand;
    allowanceAtMark_ = settings.Mode == cpExpand || settings.NoOutputLimit
        ? Unlimited
        : static_cast<int32_t>(static_cast<uint32_t>(settings.SourceSize) - static_cast<uint32_t>(settings.OutputReserve));
    ScrambleOutput = settings.Mode == cpCompress && settings.Key != 0;
    ScrambleInput = settings.Mode == cpExpand && settings.Key != 0 && settings.Scramble;
    auto k = static_cast<uint32_t>(settings.Key);
    KeyBytes = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k >> 16),
                static_cast<uint8_t>(k >> 24)};
    MarkOutput();
}

uint8_t CodingFrame::Refill() {
    // Every byte of the current block has been fetched.
    inputSumDone_ += ScrambleInput ? blockRawSum_ : SumOf(blockStart_, inputEnd_);
    bytesLoaded_ += static_cast<uint32_t>(inputEnd_ - blockStart_);
    blockStart_ = readPos_ = inputEnd_ = InBuffer.get();
    blockRawSum_ = 0;

    InputExhausted = true;
    if (InputRemaining == 0) return EndOfInput();
    if (ReadChunk > InputRemaining) ReadChunk = InputRemaining;
    // A negative remainder (a negative SourceSize) lowers the chunk below
    // zero; the stream then reads nothing and the input is at its end.
    int32_t n = ReadChunk > 0 ? source_.Read(InBuffer.get(), ReadChunk) : 0;
    InputRemaining = static_cast<int32_t>(static_cast<uint32_t>(InputRemaining) - static_cast<uint32_t>(n));
    if (n <= 0) return EndOfInput();
    inputEnd_ = InBuffer.get() + n;
    if (ScrambleInput) {
        blockRawSum_ = SumOf(InBuffer.get(), inputEnd_);
        XorKey(InBuffer.get(), inputEnd_, KeyBytes, bytesLoaded_);
    }
    if (progress_) {
        BytesRead = static_cast<int32_t>(static_cast<uint32_t>(BytesRead) + static_cast<uint32_t>(n));
        int32_t p = PercentOf(BytesRead, static_cast<int32_t>(static_cast<uint32_t>(BytesRead) +
                                                              static_cast<uint32_t>(InputRemaining)));
        progress_(p);
        // A cancel leaves the block in place: later fetches deliver it while
        // InputExhausted stays set.
        if (p == -1) {
            cancelled_ = true;
            return 0;
        }
    }
    InputExhausted = false;
    return *readPos_++;
}

uint8_t CodingFrame::EndOfInput() {
    inputEnded_ = true;
    CountPastEnd();
    return 0;
}

void CodingFrame::CountPastEnd() {
    if (expanding_ && !cancelled_ && ++bytesPastEnd_ > ReadAheadAllowance) throw ECutShort();
}

uint32_t CodingFrame::InputSum() const {
    if (!ScrambleInput) return inputSumDone_ + SumOf(blockStart_, readPos_);
    // Undo the unscrambling of the fetched part of the current block.
    uint32_t s = inputSumDone_;
    uint32_t position = bytesLoaded_;
    for (const uint8_t* p = blockStart_; p < readPos_; ++p, ++position) s += ApplyKey(*p, KeyBytes, position);
    return s;
}

uint32_t CodingFrame::OutputSum() const {
    uint32_t s = outputSumDone_;
    uint32_t position = bytesWritten_;
    for (const uint8_t* p = OutBuffer.get(); p < writePos_; ++p, ++position)
        s += ScrambleOutput ? ApplyKey(*p, KeyBytes, position) : *p;
    return s;
}

void CodingFrame::MarkOutput() {
    markPos_ = writePos_;
    int32_t room = static_cast<int32_t>(outEnd_ - writePos_);
    fastEnd_ = writePos_ + std::clamp(allowanceAtMark_, 0, room);
}

void CodingFrame::EmitSlow(uint8_t b) {
    int32_t allowance = OutputAllowance();
    if (allowance <= 0) throw EUnableToCompress();
    // The buffer is written when the next byte arrives, not when it fills,
    // so the final flush always finds 1 to 8192 bytes of a non-empty output.
    if (writePos_ == outEnd_) WriteBlock(BufferSize);
    *writePos_++ = b;
    allowanceAtMark_ = allowance - 1;
    MarkOutput();
}

CodingFrame::OutputSpan CodingFrame::EmitAtLimit(uint8_t* cursor, uint8_t b) {
    SetOutputCursor(cursor);
    EmitByte(b);
    return Output();
}

void CodingFrame::WriteBlock(int32_t n) {
    uint8_t* start = OutBuffer.get();
    if (ScrambleOutput) XorKey(start, start + n, KeyBytes, bytesWritten_);
    outputSumDone_ += SumOf(start, start + n);
    bytesWritten_ += static_cast<uint32_t>(n);
    allowanceAtMark_ = OutputAllowance();
    writePos_ = start;
    MarkOutput();
    dest_.WriteBuffer(start, n);
}

void CodingFrame::FlushOutput() {
    auto n = static_cast<int32_t>(writePos_ - OutBuffer.get());
    if (n > 0) WriteBlock(n);
}

int16_t PercentOf(int32_t Part, int32_t Whole) {
    int32_t r;
    if (Whole > 100000)
        r = Part / (Whole / 100);
    else
        r = static_cast<int32_t>((static_cast<int64_t>(Part) * 100) / Whole);
    return static_cast<int16_t>(r);
}

}  // namespace stowix
