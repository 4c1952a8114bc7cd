/*
 * Feeds a codec one byte at a time from the source stream and gathers what it emits for the
 * destination, both through 8 KiB blocks. The inline fetch and emit in the header call in here
 * when a block runs empty or full. A run that ends normally needs FlushOutput last, or the bytes
 * still buffered are lost.
 */
#include "archive/coding_frame.h"

#include <new>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace {
std::unique_ptr<uint8_t[]> AllocateBlock() {
    std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[CodingFrame::BufferSize]);
    if (!p) throw EOutOfMemory("Out of memory");
    return p;
}
}  // namespace

CodingFrame::CodingFrame(TStream& source, TStream& dest, Settings settings)
    : source_(source), dest_(dest), progress_(std::move(settings.Progress)),
      InBuffer(AllocateBlock()), OutBuffer(AllocateBlock()) {
    // Both read pointers start equal, so the first FetchByte goes straight to Refill.
    readPos_ = InBuffer.get();
    inputEnd_ = InBuffer.get();
    writePos_ = OutBuffer.get();
    outEnd_ = OutBuffer.get() + BufferSize;
    InputRemaining = settings.SourceSize;
    // With a SourceSize of 1000 and a reserve of 10, compression may emit 990 bytes; the next one
    // raises EUnableToCompress.
    OutputAllowance = settings.Mode == cpExpand
        ? 0x7FFFFFFF
        : static_cast<int32_t>(static_cast<uint32_t>(settings.SourceSize) - static_cast<uint32_t>(settings.OutputReserve));
    ScrambleOutput = settings.Mode == cpCompress && settings.Key != 0;
    ScrambleInput = settings.Mode == cpExpand && settings.Key != 0 && settings.Scramble;
    auto k = static_cast<uint32_t>(settings.Key);
    KeyBytes = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k >> 16),
                static_cast<uint8_t>(k >> 24)};
}

uint8_t CodingFrame::Refill() {
    // Set first and cleared only on success, so every early return reports the end of input.
    InputExhausted = true;
    if (InputRemaining == 0) return 0;
    if (ReadChunk > InputRemaining) ReadChunk = InputRemaining;
    // A negative remainder (a negative SourceSize) lowers the chunk below
    // zero; the stream then reads nothing and the input is at its end.
    int32_t n = ReadChunk > 0 ? source_.Read(InBuffer.get(), ReadChunk) : 0;
    InputRemaining = static_cast<int32_t>(static_cast<uint32_t>(InputRemaining) - static_cast<uint32_t>(n));
    if (n <= 0) return 0;
    inputEnd_ = InBuffer.get() + n;
    readPos_ = InBuffer.get();
    if (progress_) {
        BytesRead = static_cast<int32_t>(static_cast<uint32_t>(BytesRead) + static_cast<uint32_t>(n));
        int32_t p = PercentOf(BytesRead, static_cast<int32_t>(static_cast<uint32_t>(BytesRead) +
                                                              static_cast<uint32_t>(InputRemaining)));
        progress_(p);
        if (p == -1) return 0;
    }
    InputExhausted = false;
    // The block's first byte takes the fast path too, which adds it to InputSum and unscrambles
    // it.
    return FetchByte();
}

void CodingFrame::WriteOutBlock() {
    dest_.WriteBuffer(OutBuffer.get(), BufferSize);
    writePos_ = OutBuffer.get();
}

void CodingFrame::FlushOutput() {
    // EmitByte writes a full block only when another byte follows, so n can be the whole 8192.
    auto n = static_cast<int32_t>(writePos_ - OutBuffer.get());
    if (n > 0) dest_.WriteBuffer(OutBuffer.get(), n);
    writePos_ = OutBuffer.get();
}

int16_t PercentOf(int32_t Part, int32_t Whole) {
    int32_t r;
    // Whole must not be 0; Refill has just read at least one byte. 50000 of 200000 gives 50000 /
    // 2000 = 25.
    if (Whole > 100000)
        r = Part / (Whole / 100);
    else
        r = static_cast<int32_t>((static_cast<int64_t>(Part) * 100) / Whole);
    return static_cast<int16_t>(r);
}
