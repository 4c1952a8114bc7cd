// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The coding frame: the one seam between the archive logic and the codecs.
//
// A frame lives for one coding run. It owns the two 8 KiB buffers, the
// running byte sums and the key state, and it holds references to the
// source and destination streams. Codecs see only
// FetchByte, EmitByte and InputExhausted; they never touch streams, sums,
// keys or progress, and the frame knows no codec.
//
// The per-byte cost is a compare and a pointer bump in both directions.
// Everything else is done per 8 KiB block:
//   - a refill adds the raw block to the input sum as it is consumed and
//     unscrambles the block in place (byte i of the source meets key byte
//     i mod 4, and the bytes are fetched in order, so the result is the
//     same as applying the key byte by byte);
//   - writing a block scrambles it in place (output byte i meets key byte
//     i mod 4) and adds it to the output sum;
//   - the output allowance is folded into fastEnd_, the end of the span
//     that EmitByte may fill without looking at anything else.
//
// Invariants:
//   InBuffer <= blockStart_ <= readPos_ <= inputEnd_ <= InBuffer + 8192
//   OutBuffer <= markPos_ <= writePos_ <= fastEnd_ <= OutBuffer + 8192
//   fastEnd_ - markPos_ <= max(allowanceAtMark_, 0)
//   the exact allowance is allowanceAtMark_ - (writePos_ - markPos_)
//
// Cut-short data. In expand mode an entry's stored bytes are all its codec
// may use: a codec reads ahead of the bits it has decoded, but only by the
// few bytes its bit reader buffers, so a stream that is whole never needs
// more than ReadAheadAllowance bytes past its end. Every fetch that finds
// the input used up counts as a byte past the end, and so does every zero
// byte a codec stands in once it has stopped fetching (ZeroPastEnd). One
// more than the allowance means the decoder is consuming bits that are not
// there, and the run ends with ECutShort at once instead of producing the
// expanded size out of zero bits (an entry that claims 2 GB and stores
// nothing). A run that the progress handler has cancelled is left to the
// checksum test as before: its codec was denied bytes that are there.
// Compress mode reads past the end by design and is exempt.

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>

#include "codecs/frame/coding_errors.h"
#include "codecs/frame/coding_types.h"

namespace stowix {

class TStream;

class CodingFrame {
public:
    static constexpr int32_t BufferSize = 8192;
    // Bytes past the end of the input that an expanding codec may take in
    // without decoding from them: the largest look-ahead of any codec's bit
    // reader (the LH5 reader's 64-bit buffer holds up to eight bytes not
    // yet consumed; each codec checks its own look-ahead against this at
    // compile time).
    static constexpr int32_t ReadAheadAllowance = 8;
    // The allowance of an expansion, and of a compression without a limit.
    static constexpr int32_t Unlimited = 0x7FFFFFFF;

    struct Settings {
        TCProcessMode Mode = cpExpand;
        int32_t SourceSize = 0;
        int32_t Key = 0;
        bool Scramble = false;          // expand mode: the stored bytes are scrambled with the key
        int32_t OutputReserve = 0;      // compress mode: subtracted from SourceSize for the allowance
        bool NoOutputLimit = false;     // compress mode: the allowance is Unlimited instead
        TShowProgressEvent Progress;    // copied for the run
    };

    CodingFrame(TStream& source, TStream& dest, Settings settings);
    CodingFrame(const CodingFrame&) = delete;
    CodingFrame& operator=(const CodingFrame&) = delete;

    // The next source byte; 0 with InputExhausted set when none is left.
    uint8_t FetchByte() {
        if (readPos_ < inputEnd_) [[likely]]
            return *readPos_++;
        return Refill();
    }

    // Appends one output byte; raises EUnableToCompress once the allowance
    // is used up.
    void EmitByte(uint8_t b) {
        if (writePos_ < fastEnd_) [[likely]] {
            *writePos_++ = b;
            return;
        }
        EmitSlow(b);
    }

    // Bulk input: the bytes that FetchByte would hand out next without a
    // refill are those from InputCursor() to InputLimit(); a codec that takes
    // some of them itself moves the cursor past them with SetInputCursor.
    // Sums, keys and progress come out as for fetching them one by one.
    // (InputExhausted is the codec's to check: bytes of a cancelled refill
    // lie there with it set.)
    const uint8_t* InputCursor() const { return readPos_; }
    const uint8_t* InputLimit() const { return inputEnd_; }
    void SetInputCursor(const uint8_t* p) {
        assert(p >= readPos_ && p <= inputEnd_);
        readPos_ = p;
    }

    // Bulk output, for a codec's hot loop that keeps the cursor in a
    // register: bytes stored from OutputCursor() on, below OutputLimit(), and
    // handed over with SetOutputCursor are emitted exactly as by as many
    // EmitByte calls (sums, keys and the allowance are kept per block).
    // Bytes stored past the cursor handed back are not output and may be
    // overwritten. Hand the cursor back before any other call on the output
    // side; at the limit, EmitByte takes the next byte.
    uint8_t* OutputCursor() const { return writePos_; }
    uint8_t* OutputLimit() const { return fastEnd_; }
    void SetOutputCursor(uint8_t* p) {
        assert(p >= writePos_ && p <= fastEnd_);
        writePos_ = p;
    }
    // The span as a loop holds it, and the step at its limit: the cursor is
    // handed back, b goes through EmitByte (which writes a full buffer or
    // raises) and the span is taken anew. Out of line: it runs once per
    // buffer.
    struct OutputSpan {
        uint8_t* Cursor;
        uint8_t* Limit;
    };
    OutputSpan Output() const { return {writePos_, fastEnd_}; }
    OutputSpan EmitAtLimit(uint8_t* cursor, uint8_t b);

    // For a codec that stops fetching once InputExhausted is set and
    // shifts in zero bits instead: call once for every byte's worth of zero
    // bits taken in. Raises ECutShort when that goes past the allowance
    // after the input has ended.
    void ZeroPastEnd() {
        if (inputEnded_) CountPastEnd();
    }

    // Writes what is left in OutBuffer (the end of a run that did not raise).
    void FlushOutput();

    // Byte sum of the fetched bytes as read from the source (before
    // unscrambling), modulo 2^32.
    uint32_t InputSum() const;
    // Byte sum of the emitted bytes as written (after scrambling), modulo 2^32.
    uint32_t OutputSum() const;
    // Bytes that EmitByte may still accept.
    int32_t OutputAllowance() const {
        return allowanceAtMark_ - static_cast<int32_t>(writePos_ - markPos_);
    }

    bool InputExhausted = false;
    int32_t InputRemaining = 0;
    int32_t ReadChunk = BufferSize;
    int32_t BytesRead = 0;
    bool ScrambleInput = false;
    bool ScrambleOutput = false;
    std::array<uint8_t, 4> KeyBytes{};

private:
    uint8_t Refill();
    uint8_t EndOfInput();
    void CountPastEnd();
    void EmitSlow(uint8_t b);
    void WriteBlock(int32_t n);
    void MarkOutput();

    TStream& source_;
    TStream& dest_;
    TShowProgressEvent progress_;
    std::unique_ptr<uint8_t[]> InBuffer;
    std::unique_ptr<uint8_t[]> OutBuffer;

    // Input side.
    const uint8_t* blockStart_;
    const uint8_t* readPos_;
    const uint8_t* inputEnd_;
    bool expanding_ = false;
    bool inputEnded_ = false;        // a refill found nothing more to read
    bool cancelled_ = false;         // the progress handler cancelled a refill
    int32_t bytesPastEnd_ = 0;       // bytes taken in after that, real fetches and ZeroPastEnd
    uint32_t inputSumDone_ = 0;      // raw sum of the blocks before the current one
    uint32_t blockRawSum_ = 0;       // raw sum of the current block, when it was unscrambled
    uint32_t bytesLoaded_ = 0;       // source bytes loaded before the current block (key position)

    // Output side.
    uint8_t* writePos_;
    uint8_t* outEnd_;
    uint8_t* fastEnd_;
    uint8_t* markPos_;
    int32_t allowanceAtMark_ = 0;
    uint32_t outputSumDone_ = 0;     // sum of the blocks already written
    uint32_t bytesWritten_ = 0;      // bytes already written (key position)
};

// The percentage used for progress, in 32-bit arithmetic with truncating
// division; the split keeps Part * 100 inside 32 bits for large wholes.
int16_t PercentOf(int32_t Part, int32_t Whole);

// ApplyKey as a free function: Value XOR the key byte of its position.
inline uint8_t ApplyKey(uint8_t Value, const std::array<uint8_t, 4>& KeyBytes, uint32_t position) {
    return static_cast<uint8_t>(Value ^ KeyBytes[position & 3]);
}

}  // namespace stowix
