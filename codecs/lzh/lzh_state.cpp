// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Allocation of one run's working state: every array on the heap, zeroed.

#include "codecs/lzh/lzh_state.h"

#include <new>

#include "codecs/frame/coding_frame.h"

namespace stowix {

namespace lzh {

namespace {
template <typename T>
std::unique_ptr<T[]> Block(std::size_t n) {
    std::unique_ptr<T[]> p(new (std::nothrow) T[n]());
    if (!p) throw EOutOfMemory("Out of memory");
    return p;
}

template <typename State>
std::unique_ptr<State> Allocate() {
    std::unique_ptr<State> s(new (std::nothrow) State());
    if (!s) throw EOutOfMemory("Out of memory");
    // The model's arrays have one entry past the tree for the stop weight
    // (Weight[627], see lzh_model.h); Parent carries the leaves of the 314
    // symbols behind the nodes.
    s->Weight = Block<uint16_t>(NodeCount + 1);
    s->Child = Block<uint16_t>(NodeCount + 1);
    s->Parent = Block<uint16_t>(NodeCount + SymbolCount + 1);
    s->Ring = Block<uint8_t>(RingBytes + RingSlack);
    return s;
}

}  // namespace

std::unique_ptr<LZHState> AllocateState() { return Allocate<LZHState>(); }

std::unique_ptr<LZHCompressState> AllocateCompressState() {
    auto s = Allocate<LZHCompressState>();
    s->Node = Block<TreeNode>(RingSize + 1);
    s->Root = Block<uint16_t>(RingSize);
    return s;
}

}  // namespace lzh

}  // namespace stowix
