// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The working states of one LZH coding run: LZHState, the adaptive model
// and the ring that both directions work in (the expander's whole state),
// and LZHCompressState, which adds the compressor's match trees.
//
// Every array is its own heap block, so that the address sanitizer sees the
// edge of each one. The state is value-initialised: ring bytes that no input
// byte has written read as zero, so the compressor's output depends on its
// input alone and a damaged stream always expands to the same bytes.

#include <cstdint>
#include <memory>

namespace stowix {

namespace lzh {

inline constexpr unsigned RingSize = 4096;     // window; ring indexes are taken AND 0xFFF
inline constexpr unsigned RingMask = RingSize - 1;
inline constexpr unsigned MaxMatch = 60;       // longest match
inline constexpr unsigned Threshold = 2;       // matches are longer than this
inline constexpr unsigned SymbolCount = 314;   // 256 literals, 58 match lengths (length = symbol - 253)
inline constexpr unsigned NodeCount = 627;     // 2 * SymbolCount - 1; a Child value >= NodeCount marks a leaf
inline constexpr unsigned RootNode = 626;
inline constexpr unsigned MaxWeight = 0x8000;  // root weight at which the model is halved
inline constexpr unsigned NilPos = RingSize;   // "no position" in the match trees
inline constexpr unsigned TreeRoot0 = RingSize + 1;  // Up of a direct child of root h is TreeRoot0 + h
inline constexpr unsigned FirstPosition = RingSize - MaxMatch;  // 4036: where the first input byte goes

// The compressor reads the 60-byte string at any position p as
// Ring[p .. p + 59]; bytes 4096 to 4154 mirror positions 0 to 58 for that.
// Eight bytes of slack behind the mirror let the string compare load whole
// 64-bit words; they stay zero and never decide a match length.
inline constexpr unsigned RingBytes = RingSize + MaxMatch;
inline constexpr unsigned RingSlack = 8;

inline constexpr unsigned LeftChild = 0;
inline constexpr unsigned RightChild = 1;

// One window position in its match tree. Up is another position, a root
// (TreeRoot0 + h) or NilPos when the position is in no tree. SharedLen is
// how many leading bytes (1..60) its string shares with its parent's, 1 for
// a direct child of a root.
struct TreeNode {
    uint16_t Child[2];  // [LeftChild] smaller strings, [RightChild] larger ones
    uint16_t Up;
    uint8_t SharedLen;
    uint8_t Unused;
};

struct LZHState {
    // The adaptive Huffman model. Weight[0..626] are node weights and
    // Weight[627] is the stop value 0xFFFF. Child[n] is the first child of an
    // inner node (the second is Child[n] + 1) or symbol + 627 for a leaf.
    // Parent[0..626] is each node's parent (the root's is 0) and
    // Parent[627 + s] the leaf that carries symbol s.
    std::unique_ptr<uint16_t[]> Weight;     // 628
    std::unique_ptr<uint16_t[]> Child;      // 628
    std::unique_ptr<uint16_t[]> Parent;     // 942
    std::unique_ptr<uint8_t[]> Ring;        // RingBytes + RingSlack
};

struct LZHCompressState : LZHState {
    // The match trees. Node[p] holds the links of window position p;
    // Node[NilPos] takes the stores addressed through an absent child and is
    // never read. Root[h] is the root link of tree h; a direct child of a
    // root has Up = TreeRoot0 + h. The fields of one node share a cache
    // line, so a step down a tree touches one line, not four.
    std::unique_ptr<TreeNode[]> Node;       // RingSize + 1
    std::unique_ptr<uint16_t[]> Root;       // RingSize

    // Result of the last InsertPosition: the best match length (0 when none
    // is longer than 2) and its offset, the distance back minus one.
    uint16_t MatchLen = 0;
    uint16_t MatchPos = 0;
};

// A state with all its arrays, zero-filled: the shared one (the expander's
// state) and the compressor's. Raises EOutOfMemory when the heap is short;
// what was allocated before the failure is released on the way out.
std::unique_ptr<LZHState> AllocateState();
std::unique_ptr<LZHCompressState> AllocateCompressState();

}  // namespace lzh

}  // namespace stowix
