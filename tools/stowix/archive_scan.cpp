// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/archive_scan.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "archive/methods.h"
#include "platform/dos/dos_date_time.h"
#include "platform/rtl/counting_stream.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/name_selection.h"
#include "tools/stowix/shown_text.h"

namespace stowix {

// Walks an archive once from the stream's position and turns it into an ArchiveScan: header, whole
// entries, totals, end and cut. The functions after it work on that result. KeepSelected narrows
// the entries and totals in place, so it belongs between the scan and whatever prints or expands.
// ReportCut and ReportWhatFollows print what is wrong around the entries and answer with a bool
// for the command's status. ExpandEntry goes back to a recorded entry through its data offset.
ArchiveScan ScanArchive(TStowix& c, TStream& s, const std::string& archiveName, bool salvage) {
    ArchiveScan scan;
    // Measured from the position and not from the start, so that an archive lying behind other
    // data in the stream is judged by its own length.
    if (s.Size() - s.Position() < TArchiveHeader::Size)
        throw Exception(archiveName + ": not an archive (shorter than an archive header)");
    // The walk is made inside the try but used after it, hence the optional; a failure to make it
    // is raised again with the archive's name in front.
    std::optional<ArchiveWalk> walk;
    try {
        walk.emplace(c, s);
    } catch (const Exception& e) {
        throw Exception(archiveName + ": " + Shown(e.Message()));
    }
    scan.Header = walk->Header();
    scan.CompressID = walk->CompressID();
    ScannedEntry e;
    while (walk->Next(e)) {
        // Raised for a salvaging scan too: a negative size is damage, not a cut.
        if (e.HasNegativeSize())
            throw Exception(archiveName + ": damaged entry header of \"" + ShownName(e.Name) + "\" (negative size)");
        // Tested before the entry is added, so an entry with incomplete data reaches neither
        // Entries nor the totals; just its name is kept, in CutName. Entries are numbered from 1
        // here.
        if ((scan.Cut = DataCut(*walk, e, scan.Entries.size() + 1))) {
            scan.CutName = e.Name;
            break;
        }
        scan.Entries.push_back(e);
        scan.CompressedTotal += e.StoredBytes();
        scan.ExpandedTotal += e.Header.ExpandedSize;
        walk->Count(e);
        walk->SkipData(e);
    }
    if (scan.Cut) {
        // Nothing lies behind data cut short.
        scan.End = s.Size();
    } else {
        // Where the counted part ends, and what follows it.
        scan.End = walk->EndOffset();
        // With a size of 1000 and an end at 990, 10 bytes follow; an end beyond the stream's size
        // gives 0 instead of a negative count.
        scan.BytesAfter = std::max<int64_t>(s.Size() - scan.End, 0);
        scan.Cut = EndCut(*walk, scan.Entries.size());
        if (scan.Cut && !scan.Entries.empty()) scan.CutName = scan.Entries.back().Name;
        // What follows a cut is the cut header's part, not an archive's tail.
        if (scan.Cut) scan.BytesAfter = 0;
    }
    if (scan.Cut) {
        scan.CutLine = CutText(scan.Cut, ShownName(scan.CutName));
        // Raised after CutLine is built, so that this error and ReportCut use the same words.
        if (!salvage) throw Exception(archiveName + ": " + scan.CutLine);
    }
    return scan;
}

bool ReportCut(const ArchiveScan& scan, const std::string& archiveName) {
    if (!scan.Cut) return true;
    PrintError(archiveName + ": " + scan.CutLine);
    return false;
}

bool ReportWhatFollows(const ArchiveScan& scan, const std::string& archiveName) {
    if (scan.Header.TotalSize < 0) {
        PrintError(archiveName + ": damaged archive header: its total size is negative (" +
                   std::to_string(scan.Header.TotalSize) + ")");
        return false;
    }
    // Bytes behind the entries are worth a warning but do not change the result.
    if (scan.BytesAfter > 0)
        PrintError("warning: " + archiveName + ": " + std::to_string(scan.BytesAfter) + " bytes follow the last of the " +
                   std::to_string(scan.Entries.size()) + " entries its header counts (" +
                   std::to_string(scan.Header.TotalSize) + " bytes); they are not read");
    return true;
}

std::vector<std::string> KeepSelected(ArchiveScan& scan, const std::vector<std::string>& names) {
    // Returns before the totals are reset, so the scan stays as it was.
    if (names.empty()) return {};
    NameSelection selection(names);
    std::vector<ShortString> stored;
    for (const ScannedEntry& e : scan.Entries) stored.push_back(e.Name);
    // For a data cut CutName is missing from Entries and must be added; for a cut at the end it
    // repeats the last whole entry's name.
    const bool dataCut = scan.Cut.Where == ArchiveCut::Kind::Data;
    if (dataCut) stored.push_back(scan.CutName);
    selection.KnowEntries(stored);
    // Called for its effect on the selection: a NAME that matches the cut entry counts as used and
    // stays out of Unused. The answer itself is not needed.
    if (dataCut) (void)selection.Selects(scan.CutName.view());
    std::vector<ScannedEntry> kept;
    scan.CompressedTotal = scan.ExpandedTotal = 0;
    for (const ScannedEntry& e : scan.Entries)
        if (selection.Selects(e.Name.view())) {
            kept.push_back(e);
            scan.CompressedTotal += std::max<int32_t>(e.Header.CompressedSize, 0);
            scan.ExpandedTotal += e.Header.ExpandedSize;
        }
    scan.Entries = std::move(kept);
    return selection.Unused();
}

// A number FindMethod does not know is shown as itself, so 200 would give "#200".
std::string MethodLabel(uint8_t method) {
    if (const MethodInfo* m = FindMethod(method)) return m->ToolName;
    std::string unknown = std::to_string(method);
    unknown.insert(unknown.begin(), '#');
    return unknown;
}

// 2 is tested before the other positive values; zero and negative values give "-".
std::string LockLabel(int32_t locked) {
    if (locked == 2) return "scrambled";
    if (locked > 0) return "locked";
    return "-";
}

// Bit i switches on letter i: 0x21 has bits 0 and 5 set and gives "R----A". Higher bits are
// ignored.
std::string AttributeLetters(uint16_t a) {
    std::string s = "------";
    const char letters[] = "RHSVDA";
    for (int i = 0; i < 6; ++i)
        if (a & (1 << i)) s[static_cast<std::size_t>(i)] = letters[i];
    return s;
}

// DOS dates from 2044 on set the top bit and are negative as int32_t; the cast hands the bits over
// unsigned.
std::string DosDateText(int32_t dosDateTime) {
    TDosDateTime d{static_cast<uint32_t>(dosDateTime)};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.Year(), d.Month(), d.Day(), d.Hour(), d.Minute(),
                  d.Second());
    return buf;
}

void ExpandEntry(TStowix& c, TStream& archive, const ArchiveScan& scan, const ScannedEntry& e, TStream& dest) {
    const TEntryHeader& h = e.Header;
    archive.SetPosition(e.DataOffset);
    // Counts what is written, so the size check does not depend on what dest held before.
    CountingStream counted(dest);
    c.ExpandStream(counted, archive, h.CompressedSize, h.ExpandedSize, h.Checksum, h.Method, scan.CompressID,
                   h.Locked);
    CheckExpandedSize(counted.Size(), h);
}

// Too many bytes fail as well as too few.
void CheckExpandedSize(int64_t written, const TEntryHeader& h) {
    if (written != h.ExpandedSize)
        throw Exception("expanded to " + std::to_string(written) + " bytes instead of " +
                        std::to_string(h.ExpandedSize));
}

ShortString StoredName(std::string typed) {
    for (char& ch : typed)
        if (ch == '/') ch = '\\';
    return ShortString(typed);
}

}  // namespace stowix
