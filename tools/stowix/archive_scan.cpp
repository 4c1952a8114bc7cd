#include "tools/stowix/archive_scan.h"

#include <cstdio>

#include "archive/methods.h"
#include "platform/dos/dos_date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tools/stowix/command_line.h"

ArchiveScan ScanArchive(TStowix& c, TStream& s, const std::string& archiveName) {
    ArchiveScan scan;
    const int64_t size = s.Size();
    if (size - s.Position() < TArchiveHeader::Size)
        throw Exception(archiveName + ": not an archive (shorter than an archive header)");
    try {
        c.ReadArchiveHeader(s, scan.Header, scan.CompressID);
    } catch (const Exception& e) {
        throw Exception(archiveName + ": " + e.Message());
    }
    int32_t runningTotal = 0;
    TEntryHeader h;
    ShortString name;
    bool complete = false;
    for (;;) {
        if (!c.ReadEntryHeader(s, h, name)) break;
        if (runningTotal >= scan.Header.TotalSize) {
            complete = true;
            break;
        }
        ScannedEntry e{h, name, s.Position()};
        const int64_t stored = h.CompressedSize > 0 ? h.CompressedSize : 0;
        if (h.CompressedSize < 0 || h.ExpandedSize < 0)
            throw Exception(archiveName + ": damaged entry header of \"" + DisplayName(name) + "\" (negative size)");
        if (e.DataOffset + stored > size)
            throw Exception(archiveName + ": archive is truncated: \"" + DisplayName(name) + "\" needs " +
                            std::to_string(stored) + " bytes of data, " + std::to_string(size - e.DataOffset) +
                            " are left");
        scan.Entries.push_back(e);
        scan.CompressedTotal += stored;
        runningTotal = static_cast<int32_t>(static_cast<uint32_t>(runningTotal) + static_cast<uint32_t>(h.ExpandedSize));
        s.Seek(stored, TSeekOrigin::soCurrent);
    }
    if (!complete && runningTotal < scan.Header.TotalSize)
        throw Exception(archiveName + ": archive is truncated: its entries hold " + std::to_string(runningTotal) +
                        " of the " + std::to_string(scan.Header.TotalSize) + " bytes its header gives");
    return scan;
}

std::string MethodLabel(uint8_t method) {
    if (const MethodInfo* m = FindMethod(method)) return m->ToolName;
    std::string unknown = std::to_string(method);
    unknown.insert(unknown.begin(), '#');
    return unknown;
}

std::string LockLabel(int32_t locked) {
    if (locked == 2) return "scrambled";
    if (locked > 0) return "locked";
    return "-";
}

std::string AttributeLetters(uint16_t a) {
    std::string s = "------";
    const char letters[] = "RHSVDA";
    for (int i = 0; i < 6; ++i)
        if (a & (1 << i)) s[static_cast<std::size_t>(i)] = letters[i];
    return s;
}

std::string DosDateText(int32_t dosDateTime) {
    TDosDateTime d{static_cast<uint32_t>(dosDateTime)};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.Year(), d.Month(), d.Day(), d.Hour(), d.Minute(),
                  d.Second());
    return buf;
}

std::string DisplayName(const ShortString& stored) {
    std::string s = stored.str();
    for (char& ch : s)
        if (ch == '\\') ch = '/';
    return s;
}

ShortString StoredName(std::string typed) {
    for (char& ch : typed)
        if (ch == '/') ch = '\\';
    return ShortString(typed);
}
