// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The match finder of the optimal levels: a binary tree of the strings that
// begin at the last positions, which hands out for each position every
// length at which a nearer match stops being the longest.

#include <cstdint>
#include <memory>

namespace stowix {

namespace lh5 {

struct MatchCandidate {
    uint16_t Len;    // 3..256
    uint16_t Dist;   // 1..8192
};

// At most this many candidates are kept per position: the longest ones.
// A shorter length is coded by a longer candidate's distance, which is as
// good a match but may cost more.
inline constexpr unsigned MaxCandidates = 24;

class MatchTree {
public:
    // depth: tree nodes looked at per position; nice: a match this long
    // ends the search (the tree is then built to that length only).
    MatchTree(unsigned depth, unsigned nice);

    // Finds the matches of pos, whose bytes are at p with `avail` of them
    // held (3 or more), enters pos and writes the candidates to out:
    // lengths rising, each with the nearest distance the search found for
    // it. Returns their number (0..MaxCandidates).
    unsigned Find(uint32_t pos, const uint8_t* p, uint32_t avail, MatchCandidate* out);
    // Enters pos without collecting its matches.
    void Skip(uint32_t pos, const uint8_t* p, uint32_t avail);

private:
    template <bool Collect>
    unsigned Walk(uint32_t pos, const uint8_t* p, unsigned limit, MatchCandidate* out);

    unsigned depth_;
    unsigned nice_;
    std::unique_ptr<uint32_t[]> head_;
    std::unique_ptr<uint32_t[]> son_;
};

}  // namespace lh5

}  // namespace stowix
