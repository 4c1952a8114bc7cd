// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Where an archive is cut short, as the readers that salvage say it: the
// tool's list, test and extract and the stub's --list, --check and
// --extract all print the same one line. The walk (archive_walk.h) finds
// the facts; this puts them in words. The expansion driver needs neither:
// it ends quietly where the walk ends.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archive_walk.h"

namespace stowix {

struct ArchiveCut {
    enum class Kind : uint8_t {
        None,           // the archive is whole
        Data,           // an entry's stored data are cut short
        Header,         // an entry header (or its name) is cut short
        DamagedHeader,  // an entry header whose name length is no name's
        Entries,        // the stream ends between entries, short of the total
    };
    Kind Where = Kind::None;
    std::size_t Entry = 0;    // 1-based: the entry cut (Entries: the last whole one, 0 for none)
    int64_t Present = 0;      // bytes the stream holds of the data or header cut
    int64_t Needed = 0;       // bytes the data or header take
    int64_t Counted = 0;      // the expanded sizes of the whole entries
    int64_t Total = 0;        // the archive header's total

    explicit operator bool() const { return Where != Kind::None; }
};

// The cut inside `entry`'s data, the index-th entry walked (1-based), when
// the stream does not hold them all; None when it does.
ArchiveCut DataCut(const ArchiveWalk& walk, const WalkedEntry& entry, std::size_t index);
// How an ended walk falls short of its total after `walked` whole entries;
// None when the counted sizes reach it. Bytes behind an archive that reached
// its total are not a cut (they follow the archive).
ArchiveCut EndCut(const ArchiveWalk& walk, std::size_t walked);

// The line, without the archive's name before it. name is the entry cut
// (Data) or the last whole entry (the others; empty when there is none),
// shown as the caller prints names.
std::string CutText(const ArchiveCut& cut, const std::string& name);

}  // namespace stowix
