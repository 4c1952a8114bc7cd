// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "codecs/lh5/lh5_state.h"

#include <new>

#include "codecs/frame/coding_errors.h"

namespace stowix {

namespace lh5 {
namespace {

template <typename T>
void Take(std::unique_ptr<T[]>& p, int entries) {
    // Zeroed, so that a run never depends on what the heap held before.
    p.reset(new (std::nothrow) T[static_cast<std::size_t>(entries)]());
    if (!p) throw EOutOfMemory("Out of memory");
}

}  // namespace

void LH5ExpandState::LH5Allocate() {
    Take(HuffLeft, TreeSize);
    Take(HuffRight, TreeSize);
    Take(PtTable, PtTableSize);
    Take(CharLen, NC);
    // The reader starts with 16 zero bits standing for an empty PeekBits:
    // the first FillBits(16) drops them and brings in the first two bytes.
    BitBuf = 0;
    BitCount = 16;
    BlockRemaining = 0;
}

void LH5ExpandState::LH5Release() {
    HuffLeft.reset();
    HuffRight.reset();
    PtTable.reset();
    CharLen.reset();
}

LH5BlockState::LH5BlockState(CodingFrame& frame, int blockCapacity) : Frame(frame), BlockCapacity(blockCapacity) {
    // Each array is owned by its unique_ptr as soon as it is taken, so a
    // failing allocation releases the ones before it.
    Take(HuffLeft, TreeSize);
    Take(HuffRight, TreeSize);
    Take(BlockBuf, blockCapacity);
    Take(CharFreq, TreeSize);
    Take(CharLen, NC);
    Take(CharCode, NC);
    Take(PtCode, PtLenSize);
    Bits = codec::BitWriter{};
}

void LH5BlockState::ReleaseBlockArrays() {
    HuffLeft.reset();
    HuffRight.reset();
    BlockBuf.reset();
    CharFreq.reset();
    CharLen.reset();
    CharCode.reset();
    PtCode.reset();
}

void LH5CompressState::LH5Allocate() {
    Take(Text, TextSize + TextSlack);
    Take(Nodes, NodeCount);
    Take(ChainHeads, 2 * ChainSlots);
}

void LH5CompressState::LH5Release() {
    Text.reset();
    Nodes.reset();
    ChainHeads.reset();
    ReleaseBlockArrays();
}

}  // namespace lh5

}  // namespace stowix
