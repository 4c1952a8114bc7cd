// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Reading an archive without expanding it: ListArchive walks its entry
// headers and returns each entry's name, sizes, method, date, attributes and
// lock, with where its header and data lie; ExpandListedEntry expands one of
// them into a stream. Built on the component's one walk over an archive, so
// a listing ends where an expansion would.
//
//     TFileStream in("files.arc", TFileStream::fmOpenRead);
//     ArchiveListing listing = ListArchive(in);
//     for (const ListedEntry& e : listing.Entries)
//         std::printf("%s %d\n", e.PathName().c_str(), e.ExpandedSize);
//     if (!listing.Whole()) std::fprintf(stderr, "%s\n", listing.Problem.c_str());
//
// A damaged archive is a finding, not an exception: the listing holds the
// entries read before the damage and Problem says what it was. Only a
// stream that is no archive at all, or a stream that fails, raises.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "platform/rtl/short_string.h"

namespace stowix {

class TStowix;
class TStream;

// A packed DOS date and time, field by field. DOS dates run from 1980 to
// 2107 and count seconds in steps of two.
struct EntryDate {
    int Year = 0;
    int Month = 0;    // 1..12
    int Day = 0;      // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

struct ListedEntry {
    // The name as stored: bytes, "\" between folders, relative to the
    // archive's root. Written as UTF-8 by this library; older writers
    // stored Windows-1252.
    ShortString Name;
    int32_t ExpandedSize = 0;
    int32_t CompressedSize = 0;      // the bytes its data take in the archive
    uint8_t Method = 0;              // MethodStored, MethodRLE, ... (stowix_types.h)
    std::string MethodName;          // "none", "rle", "lzh", "custom", "lh5"; "#N" for a number no method has
    int32_t DateTime = 0;            // packed DOS date and time, as the writer chose it (local time or UTC)
    // The low byte is DOS's (0x01 read-only, 0x02 hidden, 0x04 system,
    // 0x10 folder, 0x20 archive); 0x8000 executable, 0x4000 private (the
    // file granted others nothing).
    uint16_t Attributes = 0;
    int32_t Checksum = 0;            // the byte sum of the expanded data, plus the key when locked
    int32_t Locked = 0;              // 0 open; 1 the key is needed; 2 and the stored bytes are scrambled with it
    int64_t HeaderOffset = 0;        // where its entry header begins, from the stream's start
    int64_t DataOffset = 0;          // where its stored data begin
    bool DataWhole = true;           // the stream holds every byte of its stored data

    // A folder that held nothing: no data, and made as a folder on expansion.
    bool IsFolder() const { return (Attributes & TEntryHeader::FolderAttribute) != 0 && ExpandedSize == 0; }
    bool NeedsKey() const { return Locked > 0; }
    // A key only scrambles: an entry that needs it but is not scrambled
    // (or one stored without a method) is readable without it.
    bool Scrambled() const { return Locked == 2; }
    EntryDate Date() const;
    // The name with "/" between folders.
    std::string PathName() const;
};

struct ArchiveListing {
    ShortString CompressID;          // the archive header's method ID ("LH5", ...)
    int32_t TotalSize = 0;           // the expanded size the archive header gives for all entries
    std::vector<ListedEntry> Entries;
    // Where the listed entries end: a writer's archive ends here, and
    // whatever follows is no reader's concern.
    int64_t End = 0;
    // Empty for a whole archive; otherwise what is wrong, in words to show
    // (with the entry's PathName: a host that prints names to a terminal
    // treats their control characters here as it does there), in the words
    // of the stowix tool: an entry whose data are cut short ("archive cut
    // short at entry NAME: N of M bytes"; it is the last one listed, with
    // DataWhole false), an entry header cut short or damaged (not listed),
    // or whole entries that fall short of TotalSize.
    std::string Problem;

    bool Whole() const { return Problem.empty(); }
};

// Lists the archive that begins at the stream's position (offsets are the
// stream's own). Raises EInvalidHeader (or EInvalidHeaderArchiveType,
// EUnrecognizedCompressionMethod) when the stream holds no archive, and the
// stream's own exceptions when it cannot be read.
ArchiveListing ListArchive(TStream& archive);
// The same with the component's OnRecognize, for archives of a custom
// method ID that the host knows.
ArchiveListing ListArchive(TStream& archive, TStowix& component);

// Expands one listed entry of archive into dest with the component's Key
// (and its OnExpand for the custom method), checking its sum and key: raises
// EBadChecksum, EInvalidKey, a codec's error for damaged data, or Exception
// when its data are cut short or expand to another size than recorded.
// dest then holds what was expanded before the failure.
void ExpandListedEntry(TStowix& component, TStream& archive, const ArchiveListing& listing,
                       const ListedEntry& entry, TStream& dest);

}  // namespace stowix
