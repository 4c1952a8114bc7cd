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
//   0            no node (NodeParent[0] is the stop mark of FindChild)
//   1..8191      inner nodes, from a free list linked through NodeNext
//   8192 + b     the root of the strings that begin with byte b (parent only)
//   8192..16383  leaves, leaf p for the string at p (child only)
// The children of q are found by the byte c after q's prefix in the hash
// chain with head slot q + 16c + 16384 (16,385..28,911), linked by NodeNext
// and NodePrev; a chain may hold children of other parents, so lookups
// compare NodeParent. NodeLevel is an inner node's prefix length (below
// 256, 1 for a root), NodePosition a position under it, the latest one once
// brought up to date; bit 15 marks a node whose ancestors are not yet up to
// date. A stored position or leaf v at or above CurPos stands for v - 8192,
// a string from before the last slide. A leaf whose whole 256-byte string
// recurs is replaced by the new leaf: its parent becomes 0 and its NodeNext
// points to its successor.
//
// Bounds: CurPos <= 16383 and a match is at most 256 long, so text indices
// stay below 16,639; every value stored in a link is a node number or a
// chain slot, and only slots are used to index NodeNext beyond 16,384. The
// trie never has more inner nodes than leaves (at most 8192), so the free
// list never runs dry.
//
// Coding: one step of lazy evaluation. The match found at a position is
// used only if the next position does not offer a longer one; every match
// is cut to the bytes that remain, so none reaches past the end.

#include <algorithm>
#include <cstring>

#include "codecs/lh5/lh5.h"
#include "codecs/lh5/lh5_block_writer.h"
#include "codecs/lh5/lh5_state.h"

namespace lh5 {
namespace {

constexpr unsigned Root = DICSIZ;        // 8192: first root, first leaf
constexpr unsigned ChainBase = 2 * DICSIZ;
constexpr unsigned FillStart = DICSIZ + MAXMATCH;   // 8448
constexpr unsigned TextEnd = 2 * DICSIZ + MAXMATCH; // 16640
constexpr uint16_t Mark = 0x8000;

class MatchFinder {
public:
    explicit MatchFinder(LH5State& s)
        : s_(s), Text(s.Text.get()), NodeLevel(s.NodeLevel.get()), NodeChildCount(s.NodeChildCount.get()),
          NodePosition(s.NodePosition.get()), NodeParent(s.NodeParent.get()), NodePrev(s.NodePrev.get()),
          NodeNext(s.NodeNext.get()) {}

    void InitDictionary() {
        for (unsigned b = 0; b < 256; ++b) {
            NodeLevel[Root + b] = 1;
            NodePosition[Root + b] = 0;
        }
        std::memset(NodeParent + Root, 0, DICSIZ * sizeof(uint16_t));
        FreeNode = 1;
        for (unsigned i = 1; i < DICSIZ - 1; ++i) NodeNext[i] = static_cast<uint16_t>(i + 1);
        NodeNext[DICSIZ - 1] = 0;
        std::memset(NodeNext + ChainBase, 0, (NextLimit - 1 - ChainBase) * sizeof(uint16_t));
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
    unsigned FindChild(unsigned q, unsigned c) {
        unsigned r = NodeNext[q + 16 * c + ChainBase];
        NodeParent[0] = static_cast<uint16_t>(q);
        while (NodeParent[r] != q) r = NodeNext[r];
        return r;
    }

    void MakeChild(unsigned q, unsigned c, unsigned r) {
        unsigned h = q + 16 * c + ChainBase;
        unsigned t = NodeNext[h];
        NodeNext[h] = static_cast<uint16_t>(r);
        NodeNext[r] = static_cast<uint16_t>(t);
        NodePrev[t] = static_cast<uint16_t>(r);
        NodePrev[r] = static_cast<uint16_t>(h);
        NodeParent[r] = static_cast<uint16_t>(q);
        ++NodeChildCount[q];
    }

    // The string at CurPos leaves node Old after FoundLen bytes shared with
    // the string at FoundPos.
    void SplitNode(unsigned Old) {
        unsigned New = FreeNode;
        FreeNode = NodeNext[New];
        NodeChildCount[New] = 0;
        unsigned t = NodePrev[Old];
        NodePrev[New] = static_cast<uint16_t>(t);
        NodeNext[t] = static_cast<uint16_t>(New);
        t = NodeNext[Old];
        NodeNext[New] = static_cast<uint16_t>(t);
        NodePrev[t] = static_cast<uint16_t>(New);
        NodeParent[New] = NodeParent[Old];
        NodeLevel[New] = static_cast<uint8_t>(FoundLen);
        NodePosition[New] = static_cast<uint16_t>(CurPos);
        MakeChild(New, Text[FoundPos + FoundLen], Old);
        MakeChild(New, Text[CurPos + FoundLen], CurPos);
    }

    // Takes node `to` into the chain place of node `from`.
    void TakePlace(unsigned from, unsigned to) {
        unsigned t = NodePrev[from];
        NodePrev[to] = static_cast<uint16_t>(t);
        NodeNext[t] = static_cast<uint16_t>(to);
        t = NodeNext[from];
        NodeNext[to] = static_cast<uint16_t>(t);
        NodePrev[t] = static_cast<uint16_t>(to);
    }

    LH5State& s_;
    uint8_t* Text;
    uint8_t* NodeLevel;
    uint8_t* NodeChildCount;
    uint16_t* NodePosition;
    uint16_t* NodeParent;
    uint16_t* NodePrev;
    uint16_t* NodeNext;
    unsigned FreeNode = 0;
};

void MatchFinder::InsertNode() {
    unsigned q, r, c;
    if (FoundLen >= 4) {
        // The string at CurPos shares at least FoundLen - 1 bytes with the
        // one after the last match: start below the deepest known node.
        --FoundLen;
        r = (FoundPos + 1) | Root;
        while (NodeParent[r] == 0) r = NodeNext[r];
        q = NodeParent[r];
        while (NodeLevel[q] >= FoundLen) {
            r = q;
            q = NodeParent[q];
        }
        unsigned t = q;
        while (NodePosition[t] & Mark) {
            NodePosition[t] = static_cast<uint16_t>(CurPos);
            t = NodeParent[t];
        }
        if (t < Root) NodePosition[t] = static_cast<uint16_t>(CurPos | Mark);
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
            j = NodeLevel[r];
            FoundPos = NodePosition[r] & ~Mark & 0xFFFF;
        }
        if (FoundPos >= CurPos) FoundPos -= DICSIZ;
        const uint8_t* a = Text + CurPos;
        const uint8_t* b = Text + FoundPos;
        while (FoundLen < j) {
            if (a[FoundLen] != b[FoundLen]) {
                SplitNode(r);
                return;
            }
            ++FoundLen;
        }
        if (FoundLen == MAXMATCH) break;
        NodePosition[r] = static_cast<uint16_t>(CurPos);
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
    NodeParent[CurPos] = static_cast<uint16_t>(q);
    NodeParent[r] = 0;
    NodeNext[r] = static_cast<uint16_t>(CurPos);
}

void MatchFinder::DeleteNode() {
    if (NodeParent[CurPos] == 0) return;
    NodeNext[NodePrev[CurPos]] = NodeNext[CurPos];
    NodePrev[NodeNext[CurPos]] = NodePrev[CurPos];
    unsigned r = NodeParent[CurPos];
    NodeParent[CurPos] = 0;
    --NodeChildCount[r];
    if (r >= Root || NodeChildCount[r] > 1) return;

    // r is left with one child and goes; its position passes to its
    // ancestors first.
    unsigned t = NodePosition[r] & ~Mark & 0xFFFF;
    if (t >= CurPos) t -= DICSIZ;
    unsigned s = t;
    unsigned q = NodeParent[r];
    unsigned u = 0;
    for (;;) {
        u = NodePosition[q];
        if (!(u & Mark)) break;
        u &= ~Mark & 0xFFFF;
        if (u >= CurPos) u -= DICSIZ;
        if (u > s) s = u;
        NodePosition[q] = static_cast<uint16_t>(s | DICSIZ);
        q = NodeParent[q];
    }
    if (q < Root) {
        if (u >= CurPos) u -= DICSIZ;
        if (u > s) s = u;
        NodePosition[q] = static_cast<uint16_t>(s | DICSIZ | Mark);
    }
    unsigned child = FindChild(r, Text[t + NodeLevel[r]]);
    NodeNext[NodePrev[child]] = NodeNext[child];
    NodePrev[NodeNext[child]] = NodePrev[child];
    TakePlace(r, child);
    NodeParent[child] = NodeParent[r];
    NodeParent[r] = 0;
    NodeNext[r] = static_cast<uint16_t>(FreeNode);
    FreeNode = r;
}

}  // namespace
}  // namespace lh5

void LH5Compress(CodingFrame& f) {
    using namespace lh5;
    LH5State s(f, true);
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
