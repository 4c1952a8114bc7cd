// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/archive_listing.h"

#include "archive/archive_cut.h"
#include "archive/archive_walk.h"
#include "archive/method_names.h"
#include "archive/stowix.h"
#include "platform/dos/dos_date_time.h"
#include "platform/rtl/counting_stream.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace stowix {

namespace {
// (Built by appending: "\"" + a temporary trips a false alarm of g++ 12's
// -Wrestrict.)
std::string Quoted(const ListedEntry& e) {
    std::string q(1, '"');
    q.append(e.PathName());
    q.push_back('"');
    return q;
}

// Leaves DataWhole at its default of true; ListArchive clears it when it finds the data cut. The
// method's name is looked up by number, as the walk's own table row is null for an unknown method.
ListedEntry Listed(const WalkedEntry& w) {
    ListedEntry e;
    e.Name = w.Name;
    e.ExpandedSize = w.Header.ExpandedSize;
    e.CompressedSize = w.Header.CompressedSize;
    e.Method = w.Header.Method;
    e.MethodName = MethodName(w.Header.Method);
    e.DateTime = w.Header.DateTime;
    e.Attributes = w.Header.Attributes;
    e.Checksum = w.Header.Checksum;
    e.Locked = w.Header.Locked;
    e.HeaderOffset = w.HeaderOffset;
    e.DataOffset = w.DataOffset;
    return e;
}
}  // namespace

EntryDate ListedEntry::Date() const {
    const TDosDateTime packed{static_cast<uint32_t>(DateTime)};
    return {packed.Year(), packed.Month(), packed.Day(), packed.Hour(), packed.Minute(), packed.Second()};
}

std::string ListedEntry::PathName() const {
    std::string name = Name.str();
    // Works on a copy, so Name keeps its stored bytes. Replacing byte by byte cannot split a UTF-8
    // character, whose multi-byte sequences hold no byte below 0x80.
    for (char& ch : name)
        if (ch == '\\') ch = '/';
    return name;
}

ArchiveListing ListArchive(TStream& archive) {
    // With no OnRecognize set on this component, an archive with a custom method ID raises
    // EUnrecognizedCompressionMethod here.
    TStowix component;
    return ListArchive(archive, component);
}

ArchiveListing ListArchive(TStream& archive, TStowix& component) {
    // The walk takes a stream too short for a header as an empty archive.
    if (archive.Size() - archive.Position() < TArchiveHeader::Size) throw EInvalidHeader();
    ArchiveWalk walk(component, archive);
    ArchiveListing listing;
    listing.CompressID = walk.CompressID();
    listing.TotalSize = walk.Header().TotalSize;
    WalkedEntry w;
    // Where an archive is cut is said as the tool and the stub say it
    // (archive_cut.h).
    while (walk.Next(w)) {
        ListedEntry e = Listed(w);
        // Has to come before DataCut, because StoredBytes takes a negative size as 0 and the data
        // would then look whole. The entry is not listed, so End goes back to where its header
        // begins.
        if (w.HasNegativeSize()) {
            listing.Problem = "damaged entry header of " + Quoted(e) + " (negative size)";
            listing.End = w.HeaderOffset;
            return listing;
        }
        // The entry is not in the list yet, hence the + 1 for its 1-based number. It is not
        // counted yet either, so the cut's Counted covers whole entries alone.
        if (const ArchiveCut cut = DataCut(walk, w, listing.Entries.size() + 1)) {
            e.DataWhole = false;
            listing.Problem = CutText(cut, e.PathName());
            // With data at offset 51 that need 100 bytes in a stream of 91, Present is 40 and End
            // is 91.
            listing.End = w.DataOffset + cut.Present;
            listing.Entries.push_back(std::move(e));
            return listing;
        }
        listing.Entries.push_back(std::move(e));
        // Each whole entry is counted, even one of an unknown method; the walk compares this sum
        // with TotalSize to know where to stop.
        walk.Count(w);
        walk.SkipData(w);
    }
    listing.End = walk.EndOffset();
    if (const ArchiveCut cut = EndCut(walk, listing.Entries.size()))
        listing.Problem = CutText(cut, listing.Entries.empty() ? std::string() : listing.Entries.back().PathName());
    return listing;
}

void ExpandListedEntry(TStowix& component, TStream& archive, const ArchiveListing& listing,
                       const ListedEntry& entry, TStream& dest) {
    // The caller may pass an entry it built or changed itself, so the sizes are tested again here.
    if (!entry.DataWhole || entry.CompressedSize < 0 || entry.ExpandedSize < 0)
        throw Exception("Cannot expand " + Quoted(entry) + ": its data are cut short");
    // DataOffset counts from the start of the stream, so archive must be the stream that was
    // listed or one with the same layout.
    archive.SetPosition(entry.DataOffset);
    // Counts what passes through to dest, so that the size check below rests on bytes written and
    // not on what the header claims.
    CountingStream counted(dest);
    component.ExpandStream(counted, archive, entry.CompressedSize, entry.ExpandedSize, entry.Checksum, entry.Method,
                           listing.CompressID, entry.Locked);
    if (counted.Size() != entry.ExpandedSize)
        throw Exception(Quoted(entry) + " expanded to " + std::to_string(counted.Size()) +
                        " bytes instead of " + std::to_string(entry.ExpandedSize));
}

}  // namespace stowix
