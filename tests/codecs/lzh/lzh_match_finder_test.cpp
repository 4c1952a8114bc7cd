// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The match finder against a plain model of its trees: separate link
// arrays, byte-by-byte compares, every step as the trees are defined. Both
// see the same ring and the same insertions and deletions, in the order the
// compressor makes them (one deletion and one insertion per input byte,
// whatever it codes), and must agree on every match and on every link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/lzh/lzh_match_finder.h"
#include "codecs/lzh/lzh_state.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;
using testsupport::RandomBytes;
using testsupport::TextLike;

namespace {

using namespace lzh;

// The trees as plain arrays: Right[4097 + h] is the root link of tree h.
class PlainTrees {
public:
    // The ring is borrowed, so both finders see each change to it. right_ also holds the tree
    // roots after the positions and the NilPos slot, the last at 4097 + 4095 = 8192. left_ needs
    // no root slots, because a root links to its tree through right_ alone.
    explicit PlainTrees(const uint8_t* ring)
        : ring_(ring), right_(2 * RingSize + 1, NilPos), left_(RingSize + 1, NilPos), up_(RingSize + 2, NilPos),
          shared_(RingSize + 2, 0) {}

    // Walks down from the root, keeping in i how many bytes r shares with the node compared last.
    // r must be out of the trees, since its links are overwritten.
    void Insert(unsigned r) {
        right_[r] = left_[r] = NilPos;
        const unsigned x = ring_[r + 1] ^ ring_[r + 2];
        // The tree is chosen by the first byte and four bits folded from the next two. For "abc",
        // x is 0x62 ^ 0x63 = 1, giving tree 0x61 + 256 = 353. Strings in one tree thus share their
        // first byte, so i starts at 1.
        unsigned p = TreeRoot0 + ring_[r] + 256 * ((x ^ (x >> 4)) & 0x0F);
        unsigned best = 0;
        unsigned bestPos = MatchPos;
        unsigned i = 1;
        bool goRight = true;
        for (;;) {
            std::vector<uint16_t>& link = goRight ? right_ : left_;
            if (link[p] == NilPos) {
                link[p] = static_cast<uint16_t>(r);
                shared_[r] = static_cast<uint8_t>(i);
                up_[r] = static_cast<uint16_t>(p);
                Finish(best, bestPos);
                return;
            }
            p = link[p];
            const unsigned j = shared_[p];
            // shared_[p] is what p shares with its parent. With i = 5 and j = 3, r matches the
            // parent further than p does, so r and p part at byte 3. With i below j, p equals the
            // parent at byte i, so the direction stands. Equal counts alone need a compare.
            if (i > j) {
                i = j;
                goRight = ring_[r + i] >= ring_[p + i];
            } else if (i == j) {
                while (i < MaxMatch && ring_[r + i] == ring_[p + i]) ++i;
                if (i < MaxMatch) goRight = ring_[r + i] >= ring_[p + i];
            }
            if (i > Threshold) {
                // The mask carries the distance across the ring's end: r = 5 and p = 4090 are 11
                // apart, so the offset is 10.
                const unsigned offset = ((r - p) & RingMask) - 1;
                if (i > best) {
                    bestPos = offset;
                    best = i;
                    if (i >= MaxMatch) break;
                } else if (i == best && offset < bestPos) {
                    bestPos = offset;
                }
            }
        }
        // A string equal over MaxMatch bytes is replaced: r takes over p's links and shared
        // length, and p leaves the tree. A later Delete(p) then returns at once.
        shared_[r] = shared_[p];
        up_[r] = up_[p];
        left_[r] = left_[p];
        right_[r] = right_[p];
        up_[left_[p]] = static_cast<uint16_t>(r);
        up_[right_[p]] = static_cast<uint16_t>(r);
        if (right_[up_[p]] == p)
            right_[up_[p]] = static_cast<uint16_t>(r);
        else
            left_[up_[p]] = static_cast<uint16_t>(r);
        up_[p] = NilPos;
        Finish(best, bestPos);
    }

    void Delete(unsigned p) {
        if (up_[p] == NilPos) return;
        unsigned q;
        if (right_[p] == NilPos) {
            q = left_[p];
            if (q != NilPos) Relink(up_[p], p, q);
        } else if (left_[p] == NilPos) {
            q = right_[p];
            Relink(up_[p], p, q);
        } else {
            // With two children, p is replaced by the rightmost node of its left subtree, the
            // nearest string in sort order, so the order of the tree holds.
            q = left_[p];
            if (right_[q] != NilPos) {
                do q = right_[q]; while (right_[q] != NilPos);
                // Shared lengths are settled while q still has its old parent and left child; the
                // lines after overwrite those links.
                if (left_[q] != NilPos) Relink(up_[q], q, left_[q]);
                Measure(1, q, left_[p]);
                right_[up_[q]] = left_[q];
                up_[left_[q]] = up_[q];
                left_[q] = left_[p];
                up_[left_[p]] = static_cast<uint16_t>(q);
            }
            Measure(1, up_[p], q);
            Measure(1, q, right_[p]);
            right_[q] = right_[p];
            up_[right_[p]] = static_cast<uint16_t>(q);
        }
        // For a leaf q is NilPos, so this writes to the spare slot and the parent's link becomes
        // empty.
        up_[q] = up_[p];
        if (right_[up_[p]] == p)
            right_[up_[p]] = static_cast<uint16_t>(q);
        else
            left_[up_[p]] = static_cast<uint16_t>(q);
        up_[p] = NilPos;
    }

    // Result of the last Insert. With no match longer than Threshold, MatchLen is 0 and MatchPos
    // keeps its earlier value.
    unsigned MatchLen = 0;
    unsigned MatchPos = 0;

    // The links of position p as "up left right shared" while p is in a
    // tree (the rest is stale once it has left), and the root link of tree h.
    std::string Links(unsigned p) const {
        if (up_[p] == NilPos) return "out";
        return std::to_string(up_[p]) + " " + std::to_string(left_[p]) + " " + std::to_string(right_[p]) + " " +
               std::to_string(shared_[p]);
    }
    unsigned RootOf(unsigned h) const { return right_[TreeRoot0 + h]; }

private:
    void Finish(unsigned best, unsigned bestPos) {
        MatchLen = best;
        MatchPos = bestPos;
    }
    void Measure(unsigned n, unsigned p, unsigned q) {
        // A parent at or above NilPos is a root and has no string to compare, so the length is the
        // one byte the tree has in common.
        if (p >= NilPos) {
            shared_[q] = 1;
            return;
        }
        unsigned k = n;
        while (k < MaxMatch && ring_[p + k] == ring_[q + k]) ++k;
        shared_[q] = static_cast<uint8_t>(k);
    }
    // Child r moves up to parent p as q between them goes. Unequal lengths leave the smaller one:
    // 3 and 5 give 3. With 4 and 4, p and r may agree further, so the compare goes on from byte 4.
    void Relink(unsigned p, unsigned q, unsigned r) {
        const int d = shared_[q] - shared_[r];
        if (d == 0)
            Measure(shared_[q], p, r);
        else if (d < 0)
            shared_[r] = shared_[q];
    }

    const uint8_t* ring_;
    std::vector<uint16_t> right_, left_, up_;
    std::vector<uint8_t> shared_;
};

// Uses the same layout as PlainTrees::Links, so the two can be compared as text.
std::string Links(const LZHCompressState& st, unsigned p) {
    const TreeNode& n = st.Node[p];
    if (n.Up == NilPos) return "out";
    return std::to_string(n.Up) + " " + std::to_string(n.Child[LeftChild]) + " " +
           std::to_string(n.Child[RightChild]) + " " + std::to_string(n.SharedLen);
}

// Runs the compressor's sequence of tree operations over the input in both
// finders and reports the first disagreement, or "" when there is none.
std::string Disagreement(const Bytes& in) {
    auto state = AllocateCompressState();
    LZHCompressState& st = *state;
    InitMatchTrees(st);
    uint8_t* const ring = st.Ring.get();
    for (unsigned k = 0; k < FirstPosition; ++k) ring[k] = ' ';
    PlainTrees plain(ring);

    const std::size_t ahead = in.size() < MaxMatch ? in.size() : MaxMatch;
    for (std::size_t k = 0; k < ahead; ++k) ring[FirstPosition + k] = in[k];
    if (ahead == 0) return "";
    auto insert = [&](unsigned r, std::size_t at) -> std::string {
        InsertPosition(st, r);
        plain.Insert(r);
        // Length and offset are packed into one number: length 6 at offset 2 is 6 * 4096 + 2 =
        // 24578. Lengths up to Threshold count as 0, since their position means nothing.
        const unsigned got = st.MatchLen > Threshold ? st.MatchLen * 4096u + st.MatchPos : 0;
        const unsigned want = plain.MatchLen > Threshold ? plain.MatchLen * 4096u + plain.MatchPos : 0;
        if (got == want) return "";
        return "byte " + std::to_string(at) + ": match " + std::to_string(got >> 12) + "@" +
               std::to_string(got & 4095) + ", the plain trees find " + std::to_string(want >> 12) + "@" +
               std::to_string(want & 4095);
    };
    // r is the string being coded; s is the slot just behind its lookahead, where the next input
    // byte goes.
    unsigned s = 0;
    unsigned r = FirstPosition;
    // The insertion order shapes the trees. If the input starts with sixty spaces these strings
    // are equal, and r - 60, inserted last, is the one that stays.
    for (unsigned k = 1; k <= MaxMatch; ++k)
        if (std::string e = insert(r - k, 0); !e.empty()) return e;
    if (std::string e = insert(r, 0); !e.empty()) return e;
    std::size_t len = ahead;
    for (std::size_t at = 1; len > 0; ++at) {
        const std::size_t next = ahead + at - 1;
        // Position s has to leave the trees before its byte changes, because its place there
        // depends on the old bytes.
        DeletePosition(st, s);
        plain.Delete(s);
        if (next < in.size()) {
            ring[s] = in[next];
            // The first MaxMatch - 1 bytes are repeated behind the ring, so compares starting near
            // its end run on without wrapping.
            if (s < MaxMatch - 1) ring[s + RingSize] = in[next];
        } else {
            // Once the input is used up the lookahead shrinks, but deletions and insertions go on
            // until it is empty.
            --len;
        }
        s = (s + 1) & RingMask;
        r = (r + 1) & RingMask;
        if (len > 0)
            if (std::string e = insert(r, at); !e.empty()) return e;
    }
    // Equal matches could still hide trees of different shape, so the final links and roots are
    // compared too.
    for (unsigned p = 0; p < RingSize; ++p)
        if (Links(st, p) != plain.Links(p))
            return "links of position " + std::to_string(p) + ": " + Links(st, p) + ", plain " + plain.Links(p);
    for (unsigned h = 0; h < RingSize; ++h)
        if (st.Root[h] != plain.RootOf(h)) return "root of tree " + std::to_string(h);
    return "";
}

// Word 258 gives 02 01 00 00 in little-endian order and 00 00 01 02 in big-endian order.
Bytes SortedWords(std::size_t count, bool bigEndian) {
    Bytes out;
    for (uint32_t v = 0; v < count; ++v)
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * (bigEndian ? 3 - b : b))));
    return out;
}

Bytes Runs(std::size_t n, uint32_t seed) {
    const Bytes noise = RandomBytes(n, seed);
    Bytes out;
    for (std::size_t k = 0; out.size() < n; ++k) {
        const uint8_t sel = noise[k];
        // One noise byte in four gives a run of up to 199 bytes, the others 1 to 7; the mask
        // leaves eight possible values.
        out.insert(out.end(), sel % 4 == 0 ? sel * 3u % 200 : 1u + sel % 7, noise[(k * 7) % n] & 0x83);
    }
    out.resize(n);
    return out;
}

}  // namespace

TEST(LzhMatchFinder, AgreesWithThePlainTreesOnEveryMatchAndLink) {
    struct Case { const char* what; Bytes in; };
    const Case cases[] = {
        {"one byte", {0x41}},
        {"short input, the trees compare cleared bytes behind it", TextLike(37, 1)},
        {"spaces like the prefilled window", Bytes(5000, ' ')},
        {"text", TextLike(300000, 2)},
        {"random", RandomBytes(60000, 3)},
        {"runs of few values", Runs(200000, 4)},
        {"incrementing little-endian words (deep trees)", SortedWords(40000, false)},
        {"incrementing big-endian words", SortedWords(40000, true)},
    };
    for (const Case& c : cases) EXPECT_EQ(Disagreement(c.in), "") << c.what;
}

}  // namespace stowix
