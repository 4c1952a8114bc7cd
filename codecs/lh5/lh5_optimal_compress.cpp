// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Levels 7 to 9: optimal parsing.
//
// The input is taken in chunks of up to 128 KiB (the window keeps the 8 KiB
// before a chunk, so matches reach back across chunk boundaries). For each
// chunk:
//   1. The match tree gives every position its candidates; a match of the
//      nice length or more is taken as it is, and the positions it covers
//      are only entered into the tree.
//   2. A first parse: counts from the longest match at each position, then
//      the cheapest parse of the whole chunk under the prices of those
//      counts.
//   3. Block boundaries: the chunk's codes are cut recursively wherever two
//      blocks with codes of their own are estimated smaller than one
//      (candidate cuts every 1024 codes; a block holds at most 63 x 1024
//      codes, below the format's 65,535).
//   4. Each block is parsed again under the prices of its own codes, as
//      often as the level says; the smallest of the parses is written.
//
// A parse is a shortest path: Cost[i] is the cheapest price of coding the
// block's bytes before i, reached by a literal from i - 1 or by a match from
// an earlier position. Every match is cut to the block's end, so a block's
// codes cover exactly its bytes; candidates are cut to the end of the input
// by the tree, so no match reaches past it.

#include "codecs/lh5/lh5_optimal_compress.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "codecs/lh5/lh5_block_writer.h"
#include "codecs/lh5/lh5_cost_model.h"
#include "codecs/lh5/lh5_input_window.h"
#include "codecs/lh5/lh5_match_tree.h"
#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {
namespace {

constexpr uint32_t ChunkLen = 1u << 17;
constexpr uint32_t Step = 1024;             // codes between candidate cuts
constexpr uint32_t MaxBlockSteps = 63;      // 64,512 codes at most per block
constexpr uint32_t MaxBlockCodes = 0xFFFF;
// A block's buffer: codes of up to three bytes, one flag byte per eight.
constexpr int BlockBytes = 3 * MaxBlockCodes + MaxBlockCodes / 8 + 1;

// A code of a parse: a literal (Len 1, Value the byte) or a match (Len
// 3..256, Value the distance).
struct Code {
    uint16_t Len;
    uint16_t Value;
};

class OptimalCompressor {
public:
    OptimalCompressor(CodingFrame& f, const ParseEffort& e)
        : e_(e), s_(f, BlockBytes), w_(f, ChunkLen + MAXMATCH + 4), tree_(e.Depth, e.NiceLength) {
        candStart_.resize(ChunkLen + 1);
        cost_.resize(ChunkLen + 1);
        fromLen_.resize(ChunkLen + 1);
        fromDist_.resize(ChunkLen + 1);
    }

    void Run() {
        uint32_t pos = InputWindow::Origin;
        if (w_.End() == pos) return;   // empty input: nothing at all is written
        for (;;) {
            w_.Require(pos, ChunkLen + MAXMATCH + 4);
            if (w_.End() == pos) break;
            const uint32_t n = std::min(ChunkLen, w_.End() - pos);
            CompressChunk(pos, n);
            pos += n;
        }
        PutBits(s_, 7, 0);   // completes a partly filled last byte with zeros
    }

private:
    // Step 1: the candidates of the chunk's n positions from pos on.
    void FindCandidates(uint32_t pos, uint32_t n) {
        cands_.clear();
        uint32_t skipTo = 0;   // chunk index up to which a long match covers
        MatchCandidate found[MaxCandidates];
        for (uint32_t i = 0; i < n; ++i) {
            candStart_[i] = static_cast<uint32_t>(cands_.size());
            const uint32_t at = pos + i;
            const uint32_t avail = w_.End() - at;
            if (avail < THRESHOLD) continue;
            const uint8_t* p = w_.At(at);
            if (i < skipTo) {
                tree_.Skip(at, p, avail);
                continue;
            }
            const unsigned k = tree_.Find(at, p, avail, found);
            if (k > 0 && found[k - 1].Len >= e_.NiceLength) {
                cands_.push_back(found[k - 1]);
                skipTo = i + found[k - 1].Len;
            } else {
                cands_.insert(cands_.end(), found, found + k);
            }
        }
        candStart_[n] = static_cast<uint32_t>(cands_.size());
    }

    // The cheapest codes for chunk indices [b, e) under the prices, in
    // order, appended to out.
    void Parse(uint32_t b, uint32_t e, const Prices& pr, std::vector<Code>& out) {
        const uint8_t* text = w_.At(chunkPos_);
        constexpr uint32_t Inf = std::numeric_limits<uint32_t>::max();
        cost_[b] = 0;
        std::fill(cost_.begin() + b + 1, cost_.begin() + e + 1, Inf);
        for (uint32_t i = b; i < e; ++i) {
            const uint32_t c0 = cost_[i];
            // Every index is reached: by a literal at least.
            if (const uint32_t v = c0 + pr.Literal(text[i]); v < cost_[i + 1]) {
                cost_[i + 1] = v;
                fromLen_[i + 1] = 1;
            }
            const uint32_t room = e - i;
            unsigned done = THRESHOLD - 1;   // lengths up to this one are priced
            for (uint32_t k = candStart_[i]; k < candStart_[i + 1] && done < room; ++k) {
                const unsigned len = std::min<uint32_t>(cands_[k].Len, room);
                if (len <= done) continue;
                const unsigned dist = cands_[k].Dist;
                const uint32_t base = c0 + pr.Distance(dist);
                // i + len <= e: the arrays hold e + 1 entries.
                for (unsigned l = done + 1; l <= len; ++l) {
                    const uint32_t v = base + pr.Length(l);
                    if (v < cost_[i + l]) {
                        cost_[i + l] = v;
                        fromLen_[i + l] = static_cast<uint16_t>(l);
                        fromDist_[i + l] = static_cast<uint16_t>(dist);
                    }
                }
                done = len;
            }
        }
        const size_t first = out.size();
        for (uint32_t j = e; j > b;) {
            const unsigned l = fromLen_[j];
            out.push_back(l == 1 ? Code{1, text[j - 1]} : Code{static_cast<uint16_t>(l), fromDist_[j]});
            j -= l;
        }
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    }

    static SymbolCounts CountsOf(const Code* c, size_t n) {
        SymbolCounts k;
        for (size_t i = 0; i < n; ++i) {
            if (c[i].Len == 1)
                k.AddLiteral(c[i].Value);
            else
                k.AddMatch(c[i].Len, c[i].Value);
        }
        return k;
    }

    // Step 2's counts: the longest candidate at each position, else a
    // literal.
    SymbolCounts GreedyCounts(uint32_t n) {
        const uint8_t* text = w_.At(chunkPos_);
        SymbolCounts k;
        for (uint32_t i = 0; i < n;) {
            const uint32_t last = candStart_[i + 1];
            if (last > candStart_[i]) {
                const unsigned len = std::min<uint32_t>(cands_[last - 1].Len, n - i);
                if (len >= THRESHOLD) {
                    k.AddMatch(len, cands_[last - 1].Dist);
                    i += len;
                    continue;
                }
            }
            k.AddLiteral(text[i++]);
        }
        return k;
    }

    // Step 3. Counts before each candidate cut: entry j holds the counts of
    // codes [0, j * Step); the last entry those of all codes.
    void CountPrefixes(const std::vector<Code>& codes) {
        const size_t cuts = (codes.size() + Step - 1) / Step + 1;
        prefixChar_.assign(cuts * NC, 0);
        prefixPos_.assign(cuts * NP, 0);
        cutIndex_.assign(cuts, 0);
        SymbolCounts run;
        for (size_t j = 0; j < cuts; ++j) {
            const size_t from = j == 0 ? 0 : (j - 1) * Step;
            const size_t to = std::min(codes.size(), j * Step);
            for (size_t i = from; i < to && j > 0; ++i) {
                if (codes[i].Len == 1)
                    run.AddLiteral(codes[i].Value);
                else
                    run.AddMatch(codes[i].Len, codes[i].Value);
            }
            std::copy(run.Char, run.Char + NC, prefixChar_.begin() + static_cast<std::ptrdiff_t>(j * NC));
            std::copy(run.Pos, run.Pos + NP, prefixPos_.begin() + static_cast<std::ptrdiff_t>(j * NP));
            cutIndex_[j] = static_cast<uint32_t>(to);
        }
    }

    double EstimateBetween(size_t a, size_t b) const {
        uint32_t ch[NC];
        uint32_t ps[NP];
        for (unsigned i = 0; i < NC; ++i) ch[i] = prefixChar_[b * NC + i] - prefixChar_[a * NC + i];
        for (unsigned k = 0; k < NP; ++k) ps[k] = prefixPos_[b * NP + k] - prefixPos_[a * NP + k];
        return EstimateBlockBits(ch, ps);
    }

    // Cuts [a, b) (cut indices) and appends the cuts that end blocks.
    void Split(size_t a, size_t b, std::vector<size_t>& ends) const {
        if (b - a >= 2) {
            const double whole = b - a > MaxBlockSteps ? std::numeric_limits<double>::infinity() : EstimateBetween(a, b);
            double best = whole;
            size_t at = 0;
            for (size_t k = a + 1; k < b; ++k) {
                const double v = EstimateBetween(a, k) + EstimateBetween(k, b);
                if (v < best) {
                    best = v;
                    at = k;
                }
            }
            if (at != 0) {
                Split(a, at, ends);
                Split(at, b, ends);
                return;
            }
        }
        ends.push_back(b);
    }

    void CompressChunk(uint32_t pos, uint32_t n) {
        chunkPos_ = pos;
        FindCandidates(pos, n);
        Prices pr;
        pr.From(s_, GreedyCounts(n));
        codes_.clear();
        Parse(0, n, pr, codes_);

        CountPrefixes(codes_);
        std::vector<size_t> ends;
        Split(0, cutIndex_.size() - 1, ends);

        // The input index where each code starts.
        codeStart_.resize(codes_.size() + 1);
        uint32_t at = 0;
        for (size_t i = 0; i < codes_.size(); ++i) {
            codeStart_[i] = at;
            at += codes_[i].Len;
        }
        codeStart_[codes_.size()] = at;

        size_t from = 0;
        for (size_t end : ends) {
            const size_t c0 = cutIndex_[from];
            const size_t c1 = cutIndex_[end];
            CompressBlock(codeStart_[c0], codeStart_[c1], codes_.data() + c0, c1 - c0);
            from = end;
        }
    }

    // Step 4 for chunk indices [b, e), whose first parse is first[0..n-1].
    void CompressBlock(uint32_t b, uint32_t e, const Code* first, size_t n) {
        best_.assign(first, first + n);
        SymbolCounts counts = CountsOf(best_.data(), best_.size());
        uint64_t bestBits = BlockBits(s_, counts);
        for (unsigned pass = 0; pass < e_.BlockPasses; ++pass) {
            Prices pr;
            pr.From(s_, counts);
            trial_.clear();
            Parse(b, e, pr, trial_);
            if (trial_.size() > MaxBlockCodes) break;
            counts = CountsOf(trial_.data(), trial_.size());
            const uint64_t bits = BlockBits(s_, counts);
            if (bits >= bestBits) break;
            bestBits = bits;
            best_.swap(trial_);
        }
        WriteBlock(best_);
    }

    // The codes into the block buffer as OutputCode lays them out, then
    // out as one block.
    void WriteBlock(const std::vector<Code>& codes) {
        std::fill(s_.CharFreq.get(), s_.CharFreq.get() + NC, uint16_t{0});
        std::fill(s_.PosFreq, s_.PosFreq + NP, uint16_t{0});
        uint8_t* buf = s_.BlockBuf.get();
        uint32_t bp = 0;
        uint32_t flagPos = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            if ((i & 7) == 0) {
                flagPos = bp++;
                buf[flagPos] = 0;
            }
            const Code c = codes[i];
            if (c.Len == 1) {
                buf[bp++] = static_cast<uint8_t>(c.Value);
                ++s_.CharFreq[c.Value];
            } else {
                const unsigned p = c.Value - 1u;
                buf[flagPos] = static_cast<uint8_t>(buf[flagPos] | (0x80 >> (i & 7)));
                buf[bp++] = static_cast<uint8_t>(c.Len - 3);
                buf[bp++] = static_cast<uint8_t>(p >> 8);
                buf[bp++] = static_cast<uint8_t>(p);
                ++s_.CharFreq[c.Len + 253];
                ++s_.PosFreq[SymbolCounts::PosCode(c.Value)];
            }
        }
        SendBlock(s_);
    }

    const ParseEffort e_;
    LH5BlockState s_;
    InputWindow w_;
    MatchTree tree_;
    uint32_t chunkPos_ = 0;
    std::vector<MatchCandidate> cands_;
    std::vector<uint32_t> candStart_;
    std::vector<uint32_t> cost_;
    std::vector<uint16_t> fromLen_;
    std::vector<uint16_t> fromDist_;
    std::vector<Code> codes_;
    std::vector<uint32_t> codeStart_;
    std::vector<Code> best_;
    std::vector<Code> trial_;
    std::vector<uint32_t> prefixChar_;
    std::vector<uint32_t> prefixPos_;
    std::vector<uint32_t> cutIndex_;
};

}  // namespace

ParseEffort ParseEffortOf(int level) {
    switch (level) {
        case 7: return {16, 64, 1};
        case 8: return {32, 128, 2};
        default: return {128, 256, 4};
    }
}

void CompressOptimally(CodingFrame& f, const ParseEffort& e) {
    OptimalCompressor(f, e).Run();
}

}  // namespace lh5

}  // namespace stowix
