#include <cstdio>

#include "platform/rtl/streams.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/stub_archive.h"

namespace {
const char kUsage[] =
    "usage: stowix list ARCHIVE\n"
    "\n"
    "Shows every entry of an archive: method, expanded and stored size, ratio,\n"
    "date, attributes (R read-only, H hidden, S system, V volume, D directory,\n"
    "A archive), checksum and lock (locked: a key is needed; scrambled: the\n"
    "stored bytes are scrambled with the key too). A setup stub stands for the\n"
    "archive it carries.\n";
}

int CmdList(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, {});
    if (cl.Positionals().size() != 1) throw UsageError("give exactly one ARCHIVE");
    const std::string& path = cl.Positionals()[0];
    TFileStream file(path, TFileStream::fmOpenRead);
    const auto inStub = ArchiveInStub(file, path);
    TStream& archive = inStub ? static_cast<TStream&>(*inStub) : file;
    TStowix c;
    ArchiveScan scan = ScanArchive(c, archive, path);

    std::printf("%-6s %10s %10s %6s  %-19s  %-6s  %-8s  %-9s  %s\n", "method", "size", "stored", "ratio", "date",
                "attr", "checksum", "lock", "name");
    for (const ScannedEntry& e : scan.Entries) {
        const TEntryHeader& h = e.Header;
        std::string ratio = h.ExpandedSize > 0
                                ? std::to_string(static_cast<int>(100.0 * h.CompressedSize / h.ExpandedSize + 0.5)) + "%"
                                : "-";
        std::printf("%-6s %10d %10d %6s  %-19s  %-6s  %08X  %-9s  %s\n", MethodLabel(h.Method).c_str(), h.ExpandedSize,
                    h.CompressedSize, ratio.c_str(), DosDateText(h.DateTime).c_str(),
                    AttributeLetters(h.Attributes).c_str(), static_cast<unsigned>(h.Checksum),
                    LockLabel(h.Locked).c_str(), DisplayName(e.Name).c_str());
    }
    std::printf("%zu %s, %d bytes, %lld stored, archive method %s\n", scan.Entries.size(),
                scan.Entries.size() == 1 ? "entry" : "entries", scan.Header.TotalSize,
                static_cast<long long>(scan.CompressedTotal), scan.CompressID.c_str());
    return 0;
}
