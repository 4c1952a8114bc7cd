// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What list, test and extract share: the archive walk over every entry,
// which stops where the expansion driver stops, judged as a tool must.
//
// The driver ends an archive quietly at an incomplete entry header and
// does not look at whether the data are really there; for a tool that
// would turn a cut-off archive into a "successful" partial run, so the scan
// checks both. A salvaging scan keeps the entries whose data are whole and
// says where the archive is cut (list, test and extract handle those
// entries, then report the cut and fail); any other scan raises, naming the
// archive.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_cut.h"
#include "archive/archive_walk.h"
#include "archive/stowix.h"

namespace stowix {

class TStream;

using ScannedEntry = WalkedEntry;

struct ArchiveScan {
    TArchiveHeader Header;
    ShortString CompressID;
    std::vector<ScannedEntry> Entries;
    int64_t CompressedTotal = 0;  // of the entries walked
    int64_t ExpandedTotal = 0;
    // Where the counted entries end, and the bytes that follow them there
    // (the format allows other data after them; the driver never reads it).
    int64_t End = 0;
    int64_t BytesAfter = 0;
    // Where the archive is cut short (salvaging scans only), the entry cut
    // there (Data) or the last whole one, and the line that says so.
    ArchiveCut Cut;
    ShortString CutName;
    std::string CutLine;
};

// Reads from the stream's position. archiveName is used in messages.
// salvage: a cut archive yields its whole entries and Cut, not an error.
ArchiveScan ScanArchive(TStowix& c, TStream& s, const std::string& archiveName, bool salvage = false);
// Prints the scan's CutLine after the archive's name; false when there was
// one (the command's status is 1 then).
bool ReportCut(const ArchiveScan& scan, const std::string& archiveName);

// What list and test say about the archive beside its entries: a warning
// line on standard error when bytes follow the last counted entry, and an
// error for a negative total, which no writer produces (the format stops at
// 2 GiB). False after the error.
bool ReportWhatFollows(const ArchiveScan& scan, const std::string& archiveName);
// Keeps the entries that NAMEs select (name_selection.h) and recomputes the
// totals; returns the NAMEs that matched nothing (a NAME that matches the
// entry cut short is reported by the cut's line, not here). No NAMEs keep
// everything.
std::vector<std::string> KeepSelected(ArchiveScan& scan, const std::vector<std::string>& names);

// "stowix" texts for a DOS method number, and a lock value.
std::string MethodLabel(uint8_t method);
std::string LockLabel(int32_t locked);
// "RHSVDA" letters of the attributes, "-" for each bit that is clear.
std::string AttributeLetters(uint16_t attributes);
std::string DosDateText(int32_t dosDateTime);
// A name typed by the user, as it is stored.
ShortString StoredName(std::string typed);

// Expands one walked entry into dest and checks it: the component's checks
// of sum and key, then that exactly ExpandedSize bytes came out (a stored,
// run-length or custom entry cut short, or a method nobody knows, yields
// fewer). Failures raise with the component's message or the size's.
void ExpandEntry(TStowix& c, TStream& archive, const ArchiveScan& scan, const ScannedEntry& e, TStream& dest);
void CheckExpandedSize(int64_t written, const TEntryHeader& h);

}  // namespace stowix
