// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The adaptive Huffman model of the LZH method, shared by both directions.
//
// A tree of 627 nodes over 314 symbols, stored in sibling order: nodes 2m
// and 2m + 1 are siblings, Weight[0] <= Weight[1] <= ... <= Weight[626], each
// inner node weighs the sum of its children, every weight is at least 1 and
// the root stays at 626. A tree with this sibling property is a Huffman tree
// for its weights, so with a root weight of at most 0x8000 no code is longer
// than 22 bits (a deeper leaf would need a Fibonacci-sized total weight).
//
// Both sides call UpdateModel for every symbol at the same point (after
// decoding it, after writing it), so their trees never drift apart.

#include <cstdint>

#include "codecs/lzh/lzh_state.h"

namespace stowix {

namespace lzh {

// The initial tree: every symbol weighs 1; leaves 0 to 313 carry symbols 0
// to 313 and inner nodes are formed pairwise from the bottom.
void InitModel(LZHState& st);

// Halves every leaf weight (rounding up) and builds the tree anew; called by
// UpdateModel when the root weight reaches MaxWeight.
void RebuildModel(LZHState& st);

// Counts one more occurrence of symbol s (0..313).
inline void UpdateModel(LZHState& st, unsigned s) {
    if (st.Weight[RootNode] == MaxWeight) RebuildModel(st);
    uint16_t* const weight = st.Weight.get();
    uint16_t* const child = st.Child.get();
    uint16_t* const parent = st.Parent.get();
    unsigned c = parent[s + NodeCount];
    do {
        // k <= MaxWeight + 1 < 0xFFFF, so the stop value at Weight[627]
        // (beyond the root) ends every scan; c + 1 <= 627.
        const unsigned k = ++weight[c];
        if (k > weight[c + 1]) [[unlikely]] {
            // Weight[c + 1..] was sorted and >= k - 1: find the last node of
            // the run of weight k - 1 and let c trade places with it.
            unsigned l = c + 1;
            while (weight[l + 1] < k) ++l;
            weight[c] = weight[l];
            weight[l] = static_cast<uint16_t>(k);
            const unsigned i = child[c];
            parent[i] = static_cast<uint16_t>(l);
            if (i < NodeCount) parent[i + 1] = static_cast<uint16_t>(l);
            const unsigned j = child[l];
            child[l] = static_cast<uint16_t>(i);
            parent[j] = static_cast<uint16_t>(c);
            if (j < NodeCount) parent[j + 1] = static_cast<uint16_t>(c);
            child[c] = static_cast<uint16_t>(j);
            c = l;
        }
        c = parent[c];
    } while (c != 0);
}

}  // namespace lzh

}  // namespace stowix
