// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/archive_walk.h"

#include <algorithm>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

namespace stowix {

ArchiveWalk::ArchiveWalk(TStowix& component, TStream& stream) : component_(component), stream_(stream) {
    component_.ReadArchiveHeader(stream_, header_, compressID_);
}

bool ArchiveWalk::Next(WalkedEntry& entry) {
    if (end_ != WalkEnd::None) return false;
    const int64_t at = stream_.Position();
    if (!component_.ReadEntryHeader(stream_, entry.Header, entry.Name)) {
        end_ = WalkEnd::StreamEnd;
        endOffset_ = at;
        NoteEndHeader(entry.Header);
        return false;
    }
    // Tested after the header has been read, as the driver always has: a
    // total of 0 still ends behind a header, never before one.
    if (counted_ >= header_.TotalSize) {
        end_ = WalkEnd::Total;
        endOffset_ = at;
        return false;
    }
    entry.HeaderOffset = at;
    entry.DataOffset = stream_.Position();
    entry.Method = FindMethod(entry.Header.Method);
    return true;
}

// The reader stops where the stream ran dry, or behind the fixed part when
// the name length is no name's: what it read tells which.
void ArchiveWalk::NoteEndHeader(const TEntryHeader& read) {
    const int64_t at = EndOffset();
    endHeader_.Present = std::max<int64_t>(stream_.Size() - at, 0);
    endHeader_.Needed = TEntryHeader::Size;
    if (endHeader_.Present < TEntryHeader::Size) return;
    if (read.NameLength < 0 || read.NameLength > 255) {
        endHeader_.BadNameLength = true;
        endHeader_.Present = TEntryHeader::Size;
        return;
    }
    endHeader_.Needed += read.NameLength;
}

void ArchiveWalk::SkipData(const WalkedEntry& entry) {
    if (entry.StoredBytes() > 0) stream_.SetPosition(entry.DataEnd());
}

int64_t ArchiveWalk::EndOffset() const {
    return end_ == WalkEnd::StreamEnd ? std::min(endOffset_, stream_.Size()) : endOffset_;
}

int64_t ArchiveWalk::StoredBytesPresent(const WalkedEntry& entry) const {
    return std::clamp<int64_t>(stream_.Size() - entry.DataOffset, 0, entry.StoredBytes());
}

}  // namespace stowix
