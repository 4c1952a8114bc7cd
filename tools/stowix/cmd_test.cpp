#include <cstdio>

#include "platform/rtl/streams.h"
#include "stub/payload_seal.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/progress_bar.h"
#include "tools/stowix/stub_archive.h"

namespace {
const char kUsage[] =
    "usage: stowix test [-k KEY] ARCHIVE\n"
    "\n"
    "Expands every entry into nothing and checks it: the byte sum of each coded\n"
    "entry, and the key of locked ones. Stored entries carry no checksum; their\n"
    "data are only read. A setup stub stands for the archive it carries, and\n"
    "its seal is checked too.\n"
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
    if (auto k = cl.Value("-k")) c.Key = ParseLongint(*k, "-k");
    TFileStream file(path, TFileStream::fmOpenRead);
    const auto inStub = ArchiveInStub(file, path);
    TStream& archive = inStub ? static_cast<TStream&>(*inStub) : file;
    ArchiveScan scan = ScanArchive(c, archive, path);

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
        archive.SetPosition(e.DataOffset);
        TNullStream sink;
        try {
            c.ExpandStream(sink, archive, h.CompressedSize, h.ExpandedSize, h.Checksum, h.Method, scan.CompressID, h.Locked);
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
    std::string seal;
    if (inStub) {
        // The stub runs nothing whose seal does not hold, whatever its archive.
        const payload::SealCheck check = payload::CheckSeal(file);
        if (check.State == payload::SealState::Broken)
            throw Exception(path + ": damaged setup stub: the seal does not hold: " + check.Why);
        seal = check.State == payload::SealState::Intact ? ", the seal holds" : ", no seal";
    }
    std::printf("%s: %zu %s OK, %d bytes%s\n", path.c_str(), scan.Entries.size(),
                scan.Entries.size() == 1 ? "entry" : "entries", scan.Header.TotalSize, seal.c_str());
    return 0;
}
