// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Compressor of method 4: LZ77 over an 8 KiB window, written as -lh5-
// blocks by the block writer.
//
// Window. Text[0..16639] holds the dictionary and a 256-byte look-ahead.
// CurPos runs from 8192 (8448 in the first pass) to 16383; at 16384 the
// upper 8448 bytes move down, 8192 new bytes are read to Text[8448..16639]
// and CurPos becomes 8192.
//
// Match finder: a path-compressed trie over the strings that begin at the
// last 8192 positions, each cut at 256 bytes. Node numbers are 16-bit:
//   0            no node (N[0].Parent is the stop mark of FindChild)
//   1..8191      inner nodes, from a free list linked through Next
//   8192 + b     the root of the strings that begin with byte b (parent only)
//   8192..16383  leaves, leaf p for the string at p (child only)
// Each node is one TrieNode record (Parent, Next, Prev, Position, Level,
// ChildCount). The children of q are found by the byte c after q's prefix in
// the hash chain of slot Slot(q, c), linked by Next and Prev; the first
// member's Prev is the slot's link value (16,384 and up). A chain may hold
// children of other parents, but never two children of one parent, so
// lookups compare Parent. Level is an inner node's prefix length (below
// 256, 1 for a root), Position a position under it, the latest one once
// brought up to date; bit 15 marks a node whose ancestors are not yet up to
// date. A stored position or leaf v at or above CurPos stands for v - 8192,
// a string from before the last slide. A leaf whose whole 256-byte string
// recurs is replaced by the new leaf: its parent becomes 0 and its Next
// points to its successor. Which chain holds a child changes nothing the
// trie answers: the longest match and the position found are those of the
// trie alone.
//
// Bounds: CurPos <= 16383 and a match is at most 256 long, so text indices
// stay below 16,639; every value stored in a link is a node number below
// 16,384 or a slot's link value, and only link values index the heads. The
// trie never has more inner nodes than leaves (at most 8192), so the free
// list never runs dry.
//
// Coding: one step of lazy evaluation. The match found at a position is
// used only if the next position does not offer a longer one; every match
// is cut to the bytes that remain, so none reaches past the end.

#include <algorithm>
#include <bit>
#include <cstring>

#include "codecs/common/match_length.h"
#include "codecs/lh5/lh5.h"
#include "codecs/lh5/lh5_block_writer.h"
#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {
namespace {

constexpr unsigned Root = DICSIZ;        // 8192: first root, first leaf
constexpr unsigned ChainBase = 2 * DICSIZ;
constexpr unsigned FillStart = DICSIZ + MAXMATCH;   // 8448
constexpr unsigned TextEnd = 2 * DICSIZ + MAXMATCH; // 16640
constexpr uint16_t Mark = 0x8000;

class MatchFinder {
public:
    explicit MatchFinder(LH5CompressState& s) : s_(s), Text(s.Text.get()), N(s.Nodes.get()), Heads(s.ChainHeads.get()) {}

    void InitDictionary() {
        for (unsigned b = 0; b < 256; ++b) {
            N[Root + b].Level = 1;
            N[Root + b].Position = 0;
        }
        for (unsigned v = Root; v < NodeCount; ++v) N[v].Parent = 0;
        FreeNode = 1;
        for (unsigned i = 1; i < DICSIZ - 1; ++i) N[i].Next = static_cast<uint16_t>(i + 1);
        N[DICSIZ - 1].Next = 0;
        std::memset(Heads, 0, 2 * ChainSlots * sizeof(uint16_t));
    }

    // Fills Text[8448..16639] for the first time; returns the bytes read.
    int FirstFill() {
        int got = 0;
        for (unsigned i = FillStart; i < TextEnd; ++i) {
            uint8_t b = s_.Frame.FetchByte();
            if (s_.Frame.InputExhausted) {
                Text[i] = ' ';
            } else {
                Text[i] = b;
                ++got;
            }
        }
        return got;
    }

    void GetNextMatch() {
        --Remaining;
        if (++CurPos == 2 * DICSIZ) {
            std::memmove(Text, Text + DICSIZ, DICSIZ + MAXMATCH);
            unsigned i = FillStart;
            for (;;) {
                Text[i] = s_.Frame.FetchByte();
                if (s_.Frame.InputExhausted || i == TextEnd - 1) break;
                ++i;
            }
            // The byte stored at an exhausted stop is not data.
            Remaining += s_.Frame.InputExhausted ? static_cast<int>(i - FillStart) : DICSIZ;
            CurPos = DICSIZ;
        }
        // The first node that InsertNode will read, fetched while
        // DeleteNode works: the leaf after the last match for the shortcut,
        // else the chain head of the first two bytes.
        if (FoundLen >= 4)
            __builtin_prefetch(&N[(FoundPos + 1) | Root]);
        else
            __builtin_prefetch(Head(Slot(Text[CurPos] + Root, Text[CurPos + 1])));
        DeleteNode();
        InsertNode();
    }

    void InsertNode();
    void DeleteNode();

    unsigned CurPos = 0;
    unsigned FoundPos = 0;
    unsigned FoundLen = 0;
    int Remaining = 0;

private:
    // The chain slot of q's child for byte c, as a link value (ChainBase
    // and up). For one parent every byte has its own slot (the byte is
    // xor-ed into the parent's hash), so a member whose parent is q is the
    // child sought.
    static unsigned Slot(unsigned q, unsigned c) {
        const uint32_t h = (q * 0x9E3779B1u) >> 17;   // 15 bits
        return ChainBase + ((h ^ c) & (ChainSlots - 1));
    }

    // Chain heads. Heads[2i] is the first member of chain i (0: empty) and
    // Heads[2i + 1] that member's parent, so that the usual lookup, whose
    // child is the first member, reads no node. A member that takes another's
    // place in a chain takes over its parent too, so only a new first member
    // changes the cached parent.
    uint16_t* Head(unsigned slot) { return Heads + 2 * (slot - ChainBase); }

    // The link cell that a Prev value names: a chain head or a node's Next.
    uint16_t& NextCell(unsigned t) { return t >= ChainBase ? Head(t)[0] : N[t].Next; }

    // N[0].Next stays 0 (node 0 is never linked or freed), so the walk of an
    // empty chain, from N[0].Next, ends at once at 0 as well.
    unsigned FindChild(unsigned q, unsigned c) {
        const uint16_t* head = Head(Slot(q, c));
        if (head[1] == q) return head[0];
        unsigned r = N[head[0]].Next;
        N[0].Parent = static_cast<uint16_t>(q);
        while (N[r].Parent != q) r = N[r].Next;
        return r;
    }

    void MakeChild(unsigned q, unsigned c, unsigned r) {
        unsigned h = Slot(q, c);
        uint16_t* head = Head(h);
        unsigned t = head[0];
        head[0] = static_cast<uint16_t>(r);
        head[1] = static_cast<uint16_t>(q);
        N[r].Next = static_cast<uint16_t>(t);
        N[t].Prev = static_cast<uint16_t>(r);
        N[r].Prev = static_cast<uint16_t>(h);
        N[r].Parent = static_cast<uint16_t>(q);
        ++N[q].ChildCount;
    }

    // The string at CurPos leaves node Old after FoundLen bytes shared with
    // the string at FoundPos.
    void SplitNode(unsigned Old) {
        unsigned New = FreeNode;
        FreeNode = N[New].Next;
        N[New].ChildCount = 0;
        TakePlace(Old, New);
        N[New].Parent = N[Old].Parent;
        N[New].Level = static_cast<uint8_t>(FoundLen);
        N[New].Position = static_cast<uint16_t>(CurPos);
        MakeChild(New, Text[FoundPos + FoundLen], Old);
        MakeChild(New, Text[CurPos + FoundLen], CurPos);
    }

    // Takes node `to` into the chain place of node `from`.
    void TakePlace(unsigned from, unsigned to) {
        unsigned t = N[from].Prev;
        N[to].Prev = static_cast<uint16_t>(t);
        NextCell(t) = static_cast<uint16_t>(to);
        t = N[from].Next;
        N[to].Next = static_cast<uint16_t>(t);
        N[t].Prev = static_cast<uint16_t>(to);
    }

    // Takes node v out of its chain. When v was the first member, the next
    // one's parent goes to the head (for an emptied chain whatever node 0
    // holds: an empty head matches nothing but its own 0 child).
    void Unlink(unsigned v) {
        const unsigned prev = N[v].Prev;
        const unsigned next = N[v].Next;
        if (prev >= ChainBase) {
            uint16_t* head = Head(prev);
            head[0] = static_cast<uint16_t>(next);
            head[1] = N[next].Parent;
        } else {
            N[prev].Next = static_cast<uint16_t>(next);
        }
        N[next].Prev = static_cast<uint16_t>(prev);
    }

    LH5CompressState& s_;
    uint8_t* Text;
    TrieNode* N;
    uint16_t* Heads;
    unsigned FreeNode = 0;
};

void MatchFinder::InsertNode() {
    unsigned q, r, c;
    if (FoundLen >= 4) {
        // The string at CurPos shares at least FoundLen - 1 bytes with the
        // one after the last match: start below the deepest known node.
        --FoundLen;
        r = (FoundPos + 1) | Root;
        while (N[r].Parent == 0) r = N[r].Next;
        q = N[r].Parent;
        while (N[q].Level >= FoundLen) {
            r = q;
            q = N[q].Parent;
        }
        unsigned t = q;
        while (N[t].Position & Mark) {
            N[t].Position = static_cast<uint16_t>(CurPos);
            t = N[t].Parent;
        }
        if (t < Root) N[t].Position = static_cast<uint16_t>(CurPos | Mark);
    } else {
        q = Text[CurPos] + Root;
        c = Text[CurPos + 1];
        r = FindChild(q, c);
        if (r == 0) {
            MakeChild(q, c, CurPos);
            FoundLen = 1;
            return;
        }
        FoundLen = 2;
    }
    for (;;) {
        unsigned j;
        if (r >= Root) {
            j = MAXMATCH;
            FoundPos = r;
        } else {
            j = N[r].Level;
            FoundPos = N[r].Position & ~Mark & 0xFFFF;
        }
        if (FoundPos >= CurPos) FoundPos -= DICSIZ;
        // The edge's bytes, eight at a time. FoundLen <= j on entry; a word
        // may reach up to 7 bytes past j (and past the look-ahead, into
        // TextSlack), but a difference there does not count.
        if (const unsigned at = codec::MatchLength(Text + CurPos, Text + FoundPos, FoundLen, j); at < j) {
            FoundLen = at;
            SplitNode(r);
            return;
        }
        FoundLen = j;
        if (FoundLen == MAXMATCH) break;
        N[r].Position = static_cast<uint16_t>(CurPos);
        q = r;
        c = Text[CurPos + FoundLen];
        r = FindChild(q, c);
        if (r == 0) {
            MakeChild(q, c, CurPos);
            return;
        }
        ++FoundLen;
    }
    // A full-length match: leaf CurPos replaces leaf r.
    TakePlace(r, CurPos);
    N[CurPos].Parent = static_cast<uint16_t>(q);
    N[r].Parent = 0;
    N[r].Next = static_cast<uint16_t>(CurPos);
}

void MatchFinder::DeleteNode() {
    if (N[CurPos].Parent == 0) return;
    Unlink(CurPos);
    unsigned r = N[CurPos].Parent;
    N[CurPos].Parent = 0;
    --N[r].ChildCount;
    if (r >= Root || N[r].ChildCount > 1) return;

    // r is left with one child and goes; its position passes to its
    // ancestors first.
    unsigned t = N[r].Position & ~Mark & 0xFFFF;
    if (t >= CurPos) t -= DICSIZ;
    unsigned s = t;
    unsigned q = N[r].Parent;
    unsigned u = 0;
    for (;;) {
        u = N[q].Position;
        if (!(u & Mark)) break;
        u &= ~Mark & 0xFFFF;
        if (u >= CurPos) u -= DICSIZ;
        if (u > s) s = u;
        N[q].Position = static_cast<uint16_t>(s | DICSIZ);
        q = N[q].Parent;
    }
    if (q < Root) {
        if (u >= CurPos) u -= DICSIZ;
        if (u > s) s = u;
        N[q].Position = static_cast<uint16_t>(s | DICSIZ | Mark);
    }
    unsigned child = FindChild(r, Text[t + N[r].Level]);
    Unlink(child);
    TakePlace(r, child);
    N[child].Parent = N[r].Parent;
    N[r].Parent = 0;
    N[r].Next = static_cast<uint16_t>(FreeNode);
    FreeNode = r;
}

}  // namespace
}  // namespace lh5

void LH5Compress(CodingFrame& f) {
    using namespace lh5;
    LH5CompressState s(f);
    MatchFinder m(s);
    m.InitDictionary();
    std::memset(s.CharFreq.get(), 0, NC * sizeof(uint16_t));
    std::fill(s.PosFreq, s.PosFreq + NP, uint16_t{0});
    s.BlockBuf[0] = 0;
    s.BlockPos = 0;
    s.FlagMask = 0;
    s.FlagPos = 0;

    m.CurPos = FillStart;
    m.Remaining = m.FirstFill();
    if (m.Remaining == 0) return;   // empty input: nothing at all is written

    m.FoundPos = 0;
    m.FoundLen = 0;
    m.InsertNode();
    while (m.Remaining > 0) {
        const unsigned lastLen = m.FoundLen;
        const unsigned lastPos = m.FoundPos;
        m.GetNextMatch();
        if (static_cast<int>(m.FoundLen) > m.Remaining) m.FoundLen = static_cast<unsigned>(m.Remaining);
        if (m.FoundLen > lastLen || lastLen < THRESHOLD) {
            OutputCode(s, s.Text[m.CurPos - 1], 0);
        } else {
            OutputCode(s, lastLen + 253, (m.CurPos - lastPos - 2) & (DICSIZ - 1));
            for (unsigned k = lastLen - 1; k > 0; --k) m.GetNextMatch();
            if (static_cast<int>(m.FoundLen) > m.Remaining) m.FoundLen = static_cast<unsigned>(m.Remaining);
        }
    }
    SendBlock(s);
    PutBits(s, 7, 0);   // completes a partly filled last byte with zeros
}

}  // namespace stowix
