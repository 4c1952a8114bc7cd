#pragma once
// The coding frame: the one seam between the archive logic and the codecs.
//
// A frame lives for one coding run. It owns the two 8 KiB buffers, the
// running byte sums, the key state and the run-length codec's state, and it
// holds references to the source and destination streams. Codecs see only
// FetchByte, EmitByte and InputExhausted (plus the run-length variables for
// the run-length codec); they never touch streams, sums, keys or progress.
//
// Invariants:
//   InBuffer.data() <= readPos_ <= inputEnd_ <= InBuffer.data() + 8192
//   OutBuffer.data() <= writePos_ <= OutBuffer.data() + 8192
// FetchByte's fast path is one compare, one load, one add and a pointer bump;
// EmitByte's is the allowance test, one compare, one store and one add.

#include <array>
#include <cstdint>
#include <memory>

#include "archive/stowix_errors.h"
#include "archive/stowix_types.h"

class TStream;

class CodingFrame {
public:
    static constexpr int32_t BufferSize = 8192;

    struct Settings {
        TCProcessMode Mode = cpExpand;
        int32_t SourceSize = 0;
        int32_t Key = 0;
        bool Scramble = false;          // expand mode: the stored bytes are scrambled with the key
        int32_t OutputReserve = 0;      // compress mode: subtracted from SourceSize for the allowance
        TShowProgressEvent Progress;    // copied for the run
    };

    CodingFrame(TStream& source, TStream& dest, Settings settings);
    CodingFrame(const CodingFrame&) = delete;
    CodingFrame& operator=(const CodingFrame&) = delete;

    // The next source byte; 0 with InputExhausted set when none is left.
    uint8_t FetchByte() {
        if (readPos_ < inputEnd_) [[likely]] {
            uint8_t b = *readPos_++;
            InputSum += b;
            if (ScrambleInput) b = ApplyKey(b);
            return b;
        }
        return Refill();
    }

    // Appends one output byte; raises EUnableToCompress once the allowance
    // is used up.
    void EmitByte(uint8_t b) {
        if (OutputAllowance <= 0) [[unlikely]]
            throw EUnableToCompress();
        --OutputAllowance;
        if (writePos_ == outEnd_) [[unlikely]]
            WriteOutBlock();
        if (ScrambleOutput) b = ApplyKey(b);
        *writePos_++ = b;
        OutputSum += b;
    }

    uint8_t ApplyKey(uint8_t b) {
        b ^= KeyBytes[KeyIndex];
        KeyIndex = static_cast<uint8_t>((KeyIndex + 1) & 3);
        return b;
    }

    // Writes what is left in OutBuffer (the end of a run that did not raise).
    void FlushOutput();

    // Bytes still to be fetched without a refill (for codecs that want to
    // know how much buffered input is in hand; never needed for correctness).
    int32_t BufferedInput() const { return static_cast<int32_t>(inputEnd_ - readPos_); }

    bool InputExhausted = false;
    uint32_t InputSum = 0;    // byte sum of the fetched bytes as read, modulo 2^32
    uint32_t OutputSum = 0;   // byte sum of the emitted bytes as written, modulo 2^32
    int32_t OutputAllowance = 0x7FFFFFFF;
    int32_t InputRemaining = 0;
    int32_t ReadChunk = BufferSize;
    int32_t BytesRead = 0;
    bool ScrambleInput = false;
    bool ScrambleOutput = false;
    std::array<uint8_t, 4> KeyBytes{};
    uint8_t KeyIndex = 0;

    // Run-length codec state.
    bool RleFirst = true;
    bool RleInRun = false;
    uint8_t RleLast = 0;
    uint16_t RleCount = 0;

private:
    uint8_t Refill();
    void WriteOutBlock();

    TStream& source_;
    TStream& dest_;
    TShowProgressEvent progress_;
    std::unique_ptr<uint8_t[]> InBuffer;
    std::unique_ptr<uint8_t[]> OutBuffer;
    const uint8_t* readPos_;
    const uint8_t* inputEnd_;
    uint8_t* writePos_;
    uint8_t* outEnd_;
};

// The percentage used for progress, in 32-bit arithmetic with truncating
// division; the split keeps Part * 100 inside 32 bits for large wholes.
int16_t PercentOf(int32_t Part, int32_t Whole);
