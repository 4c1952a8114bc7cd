#include <cstdio>

#include "platform/rtl/streams.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/progress_bar.h"

namespace {
const char kUsage[] =
    "usage: stowix test [-k KEY] ARCHIVE\n"
    "\n"
    "Expands every entry into nothing and checks it: the byte sum of each\n"
    "entry, stored ones too, and the key of locked ones.\n"
    "\n"
    "  -k, --key KEY  the 32-bit key of locked entries\n";

int Percent(int64_t part, int64_t whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 100; }
}  // namespace

int CmdTest(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, {{"-k", "--key", true}});
    if (cl.Positionals().size() != 1) throw UsageError("give exactly one ARCHIVE");
    const std::string& path = cl.Positionals()[0];
    TStowix c;
    c.CheckStoredSums = true;  // stored entries carry their sum too
    if (auto k = cl.Value("-k")) c.Key = ParseLongint(*k, "-k");
    TFileStream file(path, TFileStream::fmOpenRead);
    ArchiveScan scan = ScanArchive(c, file, path);

    ProgressBar bar("testing");
    int64_t done = 0;
    int64_t current = 0;
    if (bar.Enabled())
        c.OnShowProgress = [&](int32_t& p) {
            bar.Show(p, Percent(done + current * p / 100, scan.CompressedTotal));
        };
    for (const ScannedEntry& e : scan.Entries) {
        const TEntryHeader& h = e.Header;
        current = h.CompressedSize;
        bar.SetLabel(DisplayName(e.Name));
        bar.Show(0, Percent(done, scan.CompressedTotal));
        file.SetPosition(e.DataOffset);
        TNullStream sink;
        try {
            c.ExpandStream(sink, file, h.CompressedSize, h.ExpandedSize, h.Checksum, h.Method, scan.CompressID, h.Locked);
        } catch (const Exception& ex) {
            bar.Finish();
            throw Exception(path + ": \"" + DisplayName(e.Name) + "\": " + ex.Message());
        }
        if (sink.Size() != h.ExpandedSize) {
            bar.Finish();
            throw Exception(path + ": \"" + DisplayName(e.Name) + "\": expanded to " + std::to_string(sink.Size()) +
                            " bytes instead of " + std::to_string(h.ExpandedSize));
        }
        done += current;
    }
    bar.Finish();
    std::printf("%s: %zu %s OK, %d bytes\n", path.c_str(), scan.Entries.size(),
                scan.Entries.size() == 1 ? "entry" : "entries", scan.Header.TotalSize);
    return 0;
}
