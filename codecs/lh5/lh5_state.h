// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The working states of method 4, the -lh5- bit stream: its constants, and
// for each direction the arrays that one run works in with its bit state.
// No flag chooses arrays: the expander's and the compressor's states are
// separate types, and the Huffman trees both build on are their common base.
//
// One LH5ExpandState lives for one LH5Expand call, one LH5CompressState for
// one LH5Compress call. LH5Allocate (run by the constructor) takes the
// arrays from the heap, zeroed, and resets the bit state; LH5Release (run by
// the destructor, so on every way out) gives them back. Each user of an
// array sets the entries it reads before reading them.
//
// Bit state:
//   reader: BitBuf holds the next BitCount stream bits at its top, the first
//           in bit 63, and zeros below them; the bytes not yet fetched
//           follow. Between reads BitCount is at least 16, so the top 16
//           bits are the next 16 stream bits (PeekBits()).
//   writer: Bits, the bit writer both LZ methods share
//           (codecs/common/bit_writer.h).

#include <cstdint>
#include <memory>

#include "codecs/common/bit_writer.h"
#include "codecs/frame/coding_frame.h"

namespace stowix {

namespace lh5 {

inline constexpr int DICBIT = 13;
inline constexpr int DICSIZ = 1 << DICBIT;   // the sliding dictionary; distances are 1..8192
inline constexpr int MAXMATCH = 256;
inline constexpr int THRESHOLD = 3;
inline constexpr int NC = 255 + MAXMATCH + 2 - THRESHOLD;   // 510 char codes: bytes, then lengths 3..256
inline constexpr int NP = DICBIT + 1;                       // 14 position codes
inline constexpr int NT = 16 + 3;                           // 19 codes of the code-length code
inline constexpr int NPT = 128;
inline constexpr int CBIT = 9;
inline constexpr int PBIT = 4;
inline constexpr int TBIT = 5;
inline constexpr int MaxCodeLength = 16;

// Sizes of the arrays (entries).
inline constexpr int TextSize = 2 * DICSIZ + MAXMATCH + 1;   // 16,641
inline constexpr int TextSlack = 8;   // the compressor compares 8 bytes at a time, up to 7 past the look-ahead
inline constexpr int TreeSize = 2 * NC;                      // 1020: inner nodes are numbered from the symbol count up
inline constexpr int CharTableBits = 12;
inline constexpr int PtTableBits = 8;
inline constexpr int CharTableSize = 1 << CharTableBits;     // 4096
inline constexpr int PtTableSize = 1 << PtTableBits;         // 256
// The lengths and codes of the code-length and position codes: a block
// header writes at most 35 of them (a count below 32 and a zero run of up to
// 3 behind the third); NPT is the room the format's reference gives them.
inline constexpr int PtLenSize = NPT;
static_assert(PtLenSize >= 32 + 3, "a block header writes up to 35 lengths");
// One byte more than the 16,384 a block may fill: the compressor sends a
// block once a group of codes could reach the last byte (BlockBufSize - 25),
// so this size decides where blocks end in the stream and stays as it is.
inline constexpr int BlockBufSize = 16385;

// One node of the compressor's match finder (lh5_compress.cpp): all that a
// step of the trie reads about a node, in one 16-byte record, so that a
// step costs one cache line instead of one per field.
struct alignas(16) TrieNode {
    uint16_t Parent;     // 0: not in the trie
    uint16_t Next;       // next member of its hash chain; free list; successor of a replaced leaf
    uint16_t Prev;       // previous member, or the chain's slot for the first
    uint16_t Position;   // inner nodes and roots: a position below, bit 15 the mark
    uint8_t Level;       // inner nodes and roots: length of the shared prefix
    uint8_t ChildCount;  // inner nodes and roots: children, modulo 256
    uint8_t Unused[6];
};

inline constexpr int NodeCount = 2 * DICSIZ;   // 16,384: node 0, inner nodes, roots and leaves
inline constexpr int ChainSlots = 1 << 15;     // hash chains of (parent, byte)

// The Huffman trees of both directions: the overflow trees of the decode
// tables (MakeDecodeTable) and the code tree of the compressor (MakeTree).
struct LH5Trees {
    std::unique_ptr<uint16_t[]> HuffLeft;    // TreeSize
    std::unique_ptr<uint16_t[]> HuffRight;   // TreeSize
};

class LH5ExpandState : public LH5Trees {
public:
    explicit LH5ExpandState(CodingFrame& frame) : Frame(frame) { LH5Allocate(); }
    ~LH5ExpandState() { LH5Release(); }
    LH5ExpandState(const LH5ExpandState&) = delete;
    LH5ExpandState& operator=(const LH5ExpandState&) = delete;

    void LH5Allocate();
    void LH5Release();

    CodingFrame& Frame;

    // The table of the current block's code-length code (symbols, or inner
    // nodes of the trees for longer codes). The char and position codes'
    // tables, and the loop's tables made from them, live on the expander's
    // stack; its window is its own (lh5_expand.cpp).
    std::unique_ptr<uint16_t[]> PtTable;     // PtTableSize
    std::unique_ptr<uint8_t[]> CharLen;      // NC
    uint8_t PtLen[PtLenSize] = {};

    // The next 16 stream bits, the first in bit 15.
    uint16_t PeekBits() const { return static_cast<uint16_t>(BitBuf >> 48); }

    uint64_t BitBuf = 0;
    unsigned BitCount = 0;
    uint16_t BlockRemaining = 0;
};

// What the block writer (lh5_block_writer.h) works on: the codes of the
// current block, their frequencies, the codes made for them and the bit
// writer. Every compressor level owns one, through its own state type; the
// block buffer holds BlockCapacity bytes (BlockBufSize unless a level
// fills blocks itself and asks for more).
class LH5BlockState : public LH5Trees {
public:
    LH5BlockState(CodingFrame& frame, int blockCapacity);
    LH5BlockState(const LH5BlockState&) = delete;
    LH5BlockState& operator=(const LH5BlockState&) = delete;

    CodingFrame& Frame;

    // The codes of the current block and the codes made for it.
    std::unique_ptr<uint8_t[]> BlockBuf;         // BlockCapacity
    std::unique_ptr<uint16_t[]> CharFreq;        // TreeSize: NC symbols, then MakeTree's inner nodes
    std::unique_ptr<uint8_t[]> CharLen;          // NC
    std::unique_ptr<uint16_t[]> CharCode;        // NC
    std::unique_ptr<uint16_t[]> PtCode;          // PtLenSize
    int BlockCapacity = 0;

    // Small tables of the current block; their users set what they read.
    uint8_t PtLen[PtLenSize] = {};
    uint16_t PosFreq[2 * NP] = {};
    uint16_t LenFreq[2 * NT] = {};

    codec::BitWriter Bits;

    // Block buffer: the next free byte, the flag bit of the next code (0: a
    // new group starts) and the current flag byte.
    uint32_t BlockPos = 0;
    uint8_t FlagMask = 0;
    uint32_t FlagPos = 0;

protected:
    void ReleaseBlockArrays();
};

// The default level's state: the block writer's, and the window with the
// trie of its match finder (lh5_compress.cpp).
class LH5CompressState : public LH5BlockState {
public:
    explicit LH5CompressState(CodingFrame& frame) : LH5BlockState(frame, BlockBufSize) { LH5Allocate(); }
    ~LH5CompressState() { LH5Release(); }

    void LH5Allocate();
    void LH5Release();

    // The window with the look-ahead, and the match finder's trie.
    std::unique_ptr<uint8_t[]> Text;             // TextSize + TextSlack
    std::unique_ptr<TrieNode[]> Nodes;           // NodeCount records
    std::unique_ptr<uint16_t[]> ChainHeads;      // ChainSlots heads, two words each
};

}  // namespace lh5

}  // namespace stowix
