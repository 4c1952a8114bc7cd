#pragma once
// The working state of method 4, the -lh5- bit stream: its constants, the
// arrays that one expansion or compression works in, and the bit state that
// the reader and the writer share.
//
// One LH5State lives for one LH5Expand or LH5Compress call. LH5Allocate
// (run by the constructor) takes the arrays from the heap and resets the bit
// state; LH5Release (run by the destructor, so on every way out) gives them
// back. Each user of an array sets the entries it reads before reading them.
//
// Bit state:
//   reader: BitBuf holds the next BitCount stream bits at its top, the first
//           in bit 63, and zeros below them; the bytes not yet fetched
//           follow. Between reads BitCount is at least 16, so the top 16
//           bits are the next 16 stream bits (PeekBits()).
//   writer: PendingByte holds the output byte being filled, its filled bits
//           at the top; PendingCount (1..8) bits of it are still free.

#include <cstdint>
#include <memory>

#include "codecs/frame/coding_frame.h"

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
inline constexpr int TreeSize = 2 * NC;                      // 1020
inline constexpr int PtTableSize = 257;
inline constexpr int CharLenSize = NC + 1;
inline constexpr int CharTableSize = 4097;
inline constexpr int CharTableBits = 12;
inline constexpr int PtTableBits = 8;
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

class LH5State {
public:
    LH5State(CodingFrame& frame, bool Compressing) : Frame(frame) { LH5Allocate(Compressing); }
    ~LH5State() { LH5Release(); }
    LH5State(const LH5State&) = delete;
    LH5State& operator=(const LH5State&) = delete;

    void LH5Allocate(bool Compressing);
    void LH5Release();

    CodingFrame& Frame;

    // Both directions.
    std::unique_ptr<uint16_t[]> HuffLeft;
    std::unique_ptr<uint16_t[]> HuffRight;
    std::unique_ptr<uint16_t[]> PtTable;
    std::unique_ptr<uint8_t[]> CharLen;
    // Expanding (the ring and the fast tables live on the expander's stack,
    // see lh5_expand.cpp).
    std::unique_ptr<uint16_t[]> CharTable;
    // Compressing.
    std::unique_ptr<uint8_t[]> Text;
    std::unique_ptr<TrieNode[]> Nodes;           // NodeCount records
    std::unique_ptr<uint16_t[]> ChainHeads;      // ChainSlots heads, two words each
    std::unique_ptr<uint8_t[]> BlockBuf;
    std::unique_ptr<uint16_t[]> CharFreq;
    std::unique_ptr<uint16_t[]> CharCode;
    std::unique_ptr<uint16_t[]> PtCode;

    // Small tables of the current block; their users set what they read.
    uint8_t PtLen[NPT + 1] = {};
    uint16_t PosFreq[2 * NP] = {};
    uint16_t LenFreq[2 * NT] = {};

    // The next 16 stream bits, the first in bit 15.
    uint16_t PeekBits() const { return static_cast<uint16_t>(BitBuf >> 48); }

    uint64_t BitBuf = 0;
    unsigned BitCount = 0;
    uint8_t PendingByte = 0;
    uint8_t PendingCount = 0;
    uint16_t BlockRemaining = 0;

    // Block buffer of the compressor: the next free byte, the flag bit of
    // the next code (0: a new group starts) and the current flag byte.
    uint16_t BlockPos = 0;
    uint8_t FlagMask = 0;
    uint16_t FlagPos = 0;
};

}  // namespace lh5
