// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Huffman code construction for the -lh5- block writer.
//
// A binary heap over the occurring symbols (ordered by frequency, the left
// child winning ties) merges the two least frequent entries until one is
// left; inner nodes are numbered from n upward as they are made. The order
// in which symbols leave the heap (least frequent first) is kept in Code,
// the count of leaves per depth comes from one walk of the tree, depths
// beyond 16 are folded back by lengthening the deepest codes that are
// shorter than 16, and the lengths are handed out along the kept order, the
// longest to the least frequent. The canonical codes then follow from the
// counts alone, exactly as the expander rebuilds them.

#include "codecs/lh5/lh5_huffman.h"

namespace stowix {

namespace lh5 {
namespace {

class TreeBuilder {
public:
    TreeBuilder(LH5Trees& s, unsigned n, uint16_t* freq, uint8_t* len, uint16_t* code)
        : left_(s.HuffLeft.get()), right_(s.HuffRight.get()), n_(n), Freq(freq), Len(len), Code(code) {}

    unsigned Build() {
        unsigned avail = n_;
        h_ = 0;
        heap_[1] = 0;
        for (unsigned i = 0; i < n_; ++i) {
            Len[i] = 0;
            if (Freq[i] != 0) heap_[++h_] = static_cast<uint16_t>(i);
        }
        if (h_ < 2) {
            Code[heap_[1]] = 0;
            return heap_[1];
        }
        for (unsigned i = h_ / 2; i >= 1; --i) DownHeap(i);
        unsigned sorted = 0;   // the sort list, Code[0..sorted-1]
        unsigned k;
        do {
            unsigned i = heap_[1];
            if (i < n_) Code[sorted++] = static_cast<uint16_t>(i);
            heap_[1] = heap_[h_--];
            DownHeap(1);
            unsigned j = heap_[1];
            if (j < n_) Code[sorted++] = static_cast<uint16_t>(j);
            k = avail++;
            Freq[k] = static_cast<uint16_t>(Freq[i] + Freq[j]);
            heap_[1] = static_cast<uint16_t>(k);
            DownHeap(1);
            left_[k] = static_cast<uint16_t>(i);
            right_[k] = static_cast<uint16_t>(j);
        } while (h_ > 1);
        MakeLengths(k);
        MakeCodes();
        return k;
    }

private:
    void DownHeap(unsigned i) {
        const uint16_t v = heap_[i];
        while (2 * i <= h_) {
            unsigned j = 2 * i;
            if (j < h_ && Freq[heap_[j]] > Freq[heap_[j + 1]]) ++j;
            if (Freq[v] <= Freq[heap_[j]]) break;
            heap_[i] = heap_[j];
            i = j;
        }
        heap_[i] = v;
    }

    // Leaves per depth, depths beyond 16 counted at 16. The tree has at most
    // n - 1 inner nodes, so the recursion is at most n deep.
    void CountLengths(unsigned node, unsigned depth) {
        if (node < n_) {
            ++Count_[depth < MaxCodeLength ? depth : MaxCodeLength];
        } else {
            CountLengths(left_[node], depth + 1);
            CountLengths(right_[node], depth + 1);
        }
    }

    void MakeLengths(unsigned root) {
        for (int& c : Count_) c = 0;
        CountLengths(root, 0);
        // The capped lengths overfill the code space by `excess` codes of
        // 16 bits (fewer than n, so the 16-bit sum shows it exactly).
        unsigned total = 0;
        for (int L = 1; L <= MaxCodeLength; ++L) total += static_cast<unsigned>(Count_[L]) << (16 - L);
        unsigned excess = total & 0xFFFF;
        if (excess != 0) {
            // Each step turns one code of length L < 16 into two of L + 1
            // and so gives back one of the removed 16-bit codes.
            Count_[MaxCodeLength] -= static_cast<int>(excess);
            for (; excess > 0; --excess) {
                for (int L = MaxCodeLength - 1; L >= 1; --L) {
                    if (Count_[L] > 0) {
                        --Count_[L];
                        Count_[L + 1] += 2;
                        break;
                    }
                }
            }
        }
        unsigned next = 0;
        for (int L = MaxCodeLength; L >= 1; --L)
            for (int c = Count_[L]; c > 0; --c) Len[Code[next++]] = static_cast<uint8_t>(L);
    }

    void MakeCodes() {
        unsigned Start[MaxCodeLength + 1];
        unsigned total = 0;
        for (int L = 1; L <= MaxCodeLength; ++L) {
            Start[L] = total;
            total += static_cast<unsigned>(Count_[L]) << (16 - L);
        }
        for (unsigned c = 0; c < n_; ++c) {
            const unsigned L = Len[c];
            if (L == 0) continue;
            Code[c] = static_cast<uint16_t>(Start[L]);
            Start[L] += 1u << (16 - L);
        }
    }

    uint16_t* left_;
    uint16_t* right_;
    unsigned n_;
    uint16_t* Freq;
    uint8_t* Len;
    uint16_t* Code;
    uint16_t heap_[NC + 2];
    unsigned h_ = 0;
    int Count_[MaxCodeLength + 1];
};

}  // namespace

unsigned MakeTree(LH5Trees& s, unsigned n, uint16_t* Freq, uint8_t* Len, uint16_t* Code) {
    return TreeBuilder(s, n, Freq, Len, Code).Build();
}

}  // namespace lh5

}  // namespace stowix
