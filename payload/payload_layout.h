// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The setup stub's file: the program image, one skipped byte, ten texts
// (each a length byte and that many bytes), blob 1 (the archive), blob 2 (a
// data file), the tail (payload_tail.h: records, padding, seal; optional)
// and a four-byte trailer b0 b1 b2 222 with the image length
// N = (b0 + 256 * b1) * 10 + b2. Nothing records where the blobs end: texts
// 9 and 10 hold their sizes in decimal digits.
//
// The trailer ends at the file's logical end. That is the file's length,
// unless the file is a signed Windows program: a signer appends its
// certificate table behind everything, and the PE's security directory
// (pe_image.h) says where it starts. When that entry has a size, ends at the
// file's end and starts at or past the image length of the trailer that
// ends at its start, the logical end is that start. Everything here is read
// against the logical end.
//
// Shared by the stub, which reads its own file, and the tool, which writes
// and inspects stubs; it knows nothing of windows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/short_string.h"

namespace stowix {

class TStream;

namespace payload {

constexpr uint8_t kCheckByte = 222;
constexpr int kTextCount = 10;
constexpr int kTrailerSize = 4;
// N div 10 is stored in 16 bits, and N mod 10 in b2.
constexpr int64_t kMaxImageLength = 65535 * 10 + 9;

// Texts by their number, 1 to 10; index 0 is unused.
using ConfigTexts = std::array<ShortString, kTextCount + 1>;

// The texts of a stub whose configuration says nothing else (8 of them; 9
// and 10 are always the blob sizes).
ConfigTexts DefaultTexts();

struct Trailer {
    uint8_t B0 = 0, B1 = 0, B2 = 0, Check = 0;
    int32_t ImageLength() const { return (B0 + 256 * B1) * 10 + B2; }
    // Raises nothing; the caller has checked kMaxImageLength.
    static Trailer ForImageLength(int64_t n);
};

// What a reader of the file finds, and what stops it.
enum class LayoutProblem {
    None,
    Unreadable,       // the file cannot be opened or read
    BadCheckByte,     // the last byte is not 222
    TextsCutShort,    // the file ends inside the ten texts
    TooShort,         // the file (to its logical end) is shorter than the trailer
};

// A certificate table found behind the payload (not verified here).
struct Signature {
    int64_t Start = 0;
    int64_t Size = 0;
    bool Present() const { return Size > 0; }
};

// "present (offset OFF, size N), not verified here": what info, test and
// --check say after "signature:".
std::string SignatureText(const Signature& s);

// The logical end of a whole file of `fileLength` bytes, and the signature
// that lies behind it when there is one. Never raises.
int64_t LogicalEnd(TStream& file, int64_t fileLength, Signature* found = nullptr);

struct Layout {
    Trailer Tail;
    int64_t FileLength = 0;  // the whole file
    int64_t End = 0;         // the logical end: the trailer ends here
    Signature Signed;
    ConfigTexts Texts;
    int64_t TextsStart = 0;  // N + 1
    int64_t BlobStart = 0;   // just behind the tenth text
    LayoutProblem Problem = LayoutProblem::None;
};

// Reads the trailer and the ten texts from a stream holding a whole stub.
// Never raises for a damaged file: Problem says what is wrong.
Layout ReadLayout(TStream& file);

const char* ProblemText(LayoutProblem p);

// The name of text k (1 to 10) as pack takes it and info shows it ("cancel",
// "message", ...); "" for any other k.
const char* TextName(int k);

// Blob sizes are decimal texts; true with the value when the text is one
// signed 32-bit number (optional blanks in front, an optional sign, digits).
std::optional<int32_t> ParseDecimal(std::string_view text);

// Where the two blobs lie by texts 9 and 10, and what follows them.
struct Blobs {
    int64_t ArchiveStart = 0;
    int32_t ArchiveSize = 0;
    int64_t DataStart = 0;
    int32_t DataSize = 0;
    int64_t End = 0;        // just behind blob 2
    int64_t TrailerAt = 0;  // the logical end - 4
    // Bytes between blob 2 and the trailer: the tail of a sealed stub;
    // spare bytes (which a run does not mind) in one without a seal.
    int64_t Spare() const { return TrailerAt - End; }
    // Empty when both texts are sizes and blob 2 ends at or before the
    // trailer; else what is wrong, in words.
    std::string Problem;
};

// Needs a layout without Problem.
Blobs LocateBlobs(const Layout& l);

// The bytes that follow the image: the skipped byte and the ten texts.
std::string EncodeTexts(const ConfigTexts& texts);

}  // namespace payload

}  // namespace stowix
