// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/archive_cut.h"

namespace stowix {

// Turns the byte counts that a walk over an archive reports into a record of where the archive
// stops short, and that record into a one-line message. DataCut judges one entry's stored data
// while the walk goes on; EndCut judges the walk once it has ended and relies on the caller having
// counted the whole entries. CutText picks its wording by the record's kind, and a record of kind
// None gives an empty string.
ArchiveCut DataCut(const ArchiveWalk& walk, const WalkedEntry& entry, std::size_t index) {
    ArchiveCut cut;
    const int64_t present = walk.StoredBytesPresent(entry);
    if (present >= entry.StoredBytes()) return cut;
    cut.Where = ArchiveCut::Kind::Data;
    cut.Entry = index;
    cut.Present = present;
    cut.Needed = entry.StoredBytes();
    cut.Counted = walk.Counted();
    cut.Total = walk.Header().TotalSize;
    return cut;
}

// Call it after Next has returned false, since that is what fills EndHeader. A bad name length is
// tested before Present, because such a header has Present above 0 too and would otherwise be
// reported as merely cut short.
ArchiveCut EndCut(const ArchiveWalk& walk, std::size_t walked) {
    ArchiveCut cut;
    if (walk.TotalReached()) return cut;
    cut.Counted = walk.Counted();
    cut.Total = walk.Header().TotalSize;
    const EndHeaderBytes& at = walk.EndHeader();
    if (at.BadNameLength) {
        cut.Where = ArchiveCut::Kind::DamagedHeader;
        cut.Entry = walked + 1;
    } else if (at.Present > 0) {
        cut.Where = ArchiveCut::Kind::Header;
        // The header at fault belongs to the entry behind the whole ones: with 3 walked, it is
        // entry 4.
        cut.Entry = walked + 1;
        cut.Present = at.Present;
        cut.Needed = at.Needed;
    } else {
        cut.Where = ArchiveCut::Kind::Entries;
        cut.Entry = walked;
    }
    return cut;
}

namespace {
// Entry 1 has no predecessor to name, so it gets no suffix.
std::string After(const ArchiveCut& cut, const std::string& name) {
    if (cut.Entry <= 1 || name.empty()) return std::string();
    return " (after \"" + name + "\")";
}
}  // namespace

std::string CutText(const ArchiveCut& cut, const std::string& name) {
    const std::string of = std::to_string(cut.Present) + " of " + std::to_string(cut.Needed) + " bytes";
    switch (cut.Where) {
    case ArchiveCut::Kind::None:
        break;
    case ArchiveCut::Kind::Data:
        return "archive cut short at entry \"" + name + "\": " + of;
    case ArchiveCut::Kind::Header:
        return "archive cut short in the header of entry " + std::to_string(cut.Entry) + After(cut, name) + ": " + of;
    case ArchiveCut::Kind::DamagedHeader:
        return "damaged archive: the header of entry " + std::to_string(cut.Entry) + After(cut, name) +
               " gives a name length no name has";
    case ArchiveCut::Kind::Entries:
        if (cut.Entry == 0)
            return "archive cut short before its first entry: its header gives " + std::to_string(cut.Total) +
                   " bytes";
        return "archive cut short after entry " + std::to_string(cut.Entry) + " (\"" + name + "\"): its entries hold " +
               std::to_string(cut.Counted) + " of the " + std::to_string(cut.Total) + " bytes its header gives";
    }
    return std::string();
}

}  // namespace stowix
