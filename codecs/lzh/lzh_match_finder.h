// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The LZH compressor's match finder: 4096 binary search trees over the
// window positions, one per hash of a string's first three bytes.
//
// The string at position p is Ring[p .. p + 59]. Tree h(p) holds strings
// that begin with the same byte, ordered bytewise (smaller left, larger
// right). Invariants, for every position p in a tree:
//   - its string does not change while it is in the tree (a position is
//     inserted when it becomes the current position and deleted just before
//     its byte is overwritten);
//   - SharedLen of p is the exact number of leading bytes (1..60) its string
//     shares with its parent's, or 1 when its parent is a root;
//   - a root's child always hangs on Right.
// Among strings equal in all 60 bytes only the newest stays in the tree.

#include <cstdint>

#include "codecs/lzh/lzh_state.h"

namespace stowix {

namespace lzh {

// Empties every tree.
void InitMatchTrees(LZHCompressState& st);

// Inserts position r and sets MatchLen / MatchPos to the longest match on
// its search path (the nearest of equally long ones).
void InsertPosition(LZHCompressState& st, unsigned r);

// Removes position p from its tree, if it is in one.
void DeletePosition(LZHCompressState& st, unsigned p);

// SharedLen[q] for q becoming a child of p, known to share n bytes with it.
void MeasureSharedLen(LZHCompressState& st, unsigned n, unsigned p, unsigned q);

// SharedLen[r] for r taking the place of its parent q under p.
void RelinkSharedLen(LZHCompressState& st, unsigned p, unsigned q, unsigned r);

}  // namespace lzh

}  // namespace stowix
