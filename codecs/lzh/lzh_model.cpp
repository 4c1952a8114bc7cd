// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The adaptive Huffman model: building the first tree and halving it.
// Both keep the sibling order of lzh_model.h: weights ascending with the
// node index, siblings at 2m and 2m + 1, inner weights the sums of their
// children, the root at 626.

#include "codecs/lzh/lzh_model.h"

#include <cstring>

namespace stowix {

namespace lzh {

void InitModel(LZHState& st) {
    uint16_t* const weight = st.Weight.get();
    uint16_t* const child = st.Child.get();
    uint16_t* const parent = st.Parent.get();
    for (unsigned s = 0; s < SymbolCount; ++s) {
        weight[s] = 1;
        child[s] = static_cast<uint16_t>(s + NodeCount);
        parent[s + NodeCount] = static_cast<uint16_t>(s);
    }
    for (unsigned i = 0, j = SymbolCount; j <= RootNode; i += 2, ++j) {
        weight[j] = static_cast<uint16_t>(weight[i] + weight[i + 1]);
        child[j] = static_cast<uint16_t>(i);
        parent[i] = parent[i + 1] = static_cast<uint16_t>(j);
    }
    weight[NodeCount] = 0xFFFF;
    parent[RootNode] = 0;
}

void RebuildModel(LZHState& st) {
    uint16_t* const weight = st.Weight.get();
    uint16_t* const child = st.Child.get();
    uint16_t* const parent = st.Parent.get();

    // The leaves move to nodes 0..313 in their present order, halved.
    unsigned j = 0;
    for (unsigned i = 0; i < NodeCount; ++i) {
        if (child[i] >= NodeCount) {
            weight[j] = static_cast<uint16_t>((weight[i] + 1u) / 2);
            child[j] = child[i];
            ++j;
        }
    }
    // Each new inner node joins the next two nodes from the bottom and goes
    // behind all nodes of equal weight, which keeps the weights sorted. The
    // scan stops at k >= i + 2 at the latest, because Weight[i + 1] < f.
    for (unsigned i = 0, n = SymbolCount; n <= RootNode; i += 2, ++n) {
        const unsigned f = weight[i] + weight[i + 1];
        unsigned k = n - 1;
        while (weight[k] > f) --k;
        ++k;
        std::memmove(&weight[k + 1], &weight[k], (n - k) * sizeof(uint16_t));
        std::memmove(&child[k + 1], &child[k], (n - k) * sizeof(uint16_t));
        weight[k] = static_cast<uint16_t>(f);
        child[k] = static_cast<uint16_t>(i);
    }
    for (unsigned i = 0; i < NodeCount; ++i) {
        const unsigned k = child[i];
        if (k >= NodeCount)
            parent[k] = static_cast<uint16_t>(i);
        else
            parent[k] = parent[k + 1] = static_cast<uint16_t>(i);
    }
}

}  // namespace lzh

}  // namespace stowix
