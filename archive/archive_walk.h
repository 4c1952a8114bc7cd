// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The walk over an archive's headers: the one place that knows how the
// entries follow each other, where the counted part of an archive ends and
// what a cut shows. It reports and decides nothing: the expansion driver,
// the tool's list, test and extract, the stub's --list and --check each
// judge what it finds in their own words.
//
// The archive ends at the first incomplete entry header (or one whose name
// length is not a name's), or at the first header read once the sizes the
// caller counted reach the archive header's TotalSize. What the caller
// counts is its own affair: the driver counts only the entries it expanded
// or left out by its list, a report counts them all, a fuzzer that wants
// every header counts none. Sums are 64 bits wide: a 32-bit sum wraps after
// a few large entries and walks on past the total.

#include <cstdint>

#include "archive/archive_format.h"
#include "archive/methods.h"
#include "platform/rtl/short_string.h"

namespace stowix {

class TStowix;
class TStream;

struct WalkedEntry {
    TEntryHeader Header;
    ShortString Name;
    int64_t HeaderOffset = 0;   // where its entry header begins
    int64_t DataOffset = 0;     // where its stored data begin (behind the name)
    const MethodInfo* Method = nullptr;  // its row of the table; null for a number no method has

    // Its stored data as the walk steps over them: a negative size moves
    // nowhere, as seeking back would revisit the same entry for ever.
    int64_t StoredBytes() const { return Header.CompressedSize > 0 ? Header.CompressedSize : 0; }
    int64_t DataEnd() const { return DataOffset + StoredBytes(); }
    bool HasNegativeSize() const { return Header.CompressedSize < 0 || Header.ExpandedSize < 0; }
};

// What stood where a StreamEnd walk ended: how many bytes of a further
// entry header the stream held (0: it ended right there), how many that
// header needs (its fixed part, and its name once the length was read), and
// whether that length was no name's (a damaged header rather than a cut one).
struct EndHeaderBytes {
    int64_t Present = 0;
    int64_t Needed = 0;
    bool BadNameLength = false;
};

// How the walk ended (None while it goes on).
enum class WalkEnd : uint8_t {
    None,
    Total,       // a header was read once the counted sizes had reached TotalSize
    StreamEnd,   // the stream held no further whole entry header
};

class ArchiveWalk {
public:
    // Reads the archive header at the stream's position, with the
    // component's checks and exceptions (ReadArchiveHeader).
    ArchiveWalk(TStowix& component, TStream& stream);

    const TArchiveHeader& Header() const { return header_; }
    const ShortString& CompressID() const { return compressID_; }

    // The next entry header from the stream's position, which the caller
    // leaves behind the previous entry's data (SkipData, or where its codec
    // stopped). False once the archive has ended; the stream then stands
    // where the last header read began or ended.
    bool Next(WalkedEntry& entry);
    // Moves the stream to the end of the entry's stored data.
    void SkipData(const WalkedEntry& entry);
    // Adds an entry's expanded size to the counted sum.
    void Count(const WalkedEntry& entry) { counted_ += entry.Header.ExpandedSize; }

    int64_t Counted() const { return counted_; }
    WalkEnd End() const { return end_; }
    // Whether the counted sizes reach the header's TotalSize: an archive
    // that ended short of it has lost entries.
    bool TotalReached() const { return counted_ >= header_.TotalSize; }
    // Where the counted part of the archive ends: the header of the first
    // entry not taken, or where the stream held no whole header (at most
    // its size: data cut short leave the walk past the end). Valid once the
    // walk has ended; asks the stream's size for a StreamEnd.
    int64_t EndOffset() const;
    // How many of the entry's stored bytes the stream holds (asks the
    // stream's size).
    int64_t StoredBytesPresent(const WalkedEntry& entry) const;
    // The header bytes at EndOffset after a StreamEnd (all zero otherwise);
    // the entries walked before it are counted by the caller.
    const EndHeaderBytes& EndHeader() const { return endHeader_; }

private:
    void NoteEndHeader(const TEntryHeader& read);

    TStowix& component_;
    TStream& stream_;
    TArchiveHeader header_;
    ShortString compressID_;
    int64_t counted_ = 0;
    WalkEnd end_ = WalkEnd::None;
    int64_t endOffset_ = 0;
    EndHeaderBytes endHeader_;
};

}  // namespace stowix
