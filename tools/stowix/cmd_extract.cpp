#include <cstdio>
#include <optional>

#include "archive/entry_names.h"
#include "platform/dos/dos_path.h"
#include "platform/rtl/streams.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/progress_bar.h"

namespace {
const char kUsage[] =
    "usage: stowix extract [-C DIR] [-k KEY] [--mkdirs] ARCHIVE [NAME...]\n"
    "\n"
    "Writes the entries of an archive to files, with their dates and read-only\n"
    "state; with NAMEs only those entries (letter case does not matter, \"/\"\n"
    "and \"\\\" are the same). A file or link of the same name is replaced (a\n"
    "link is never written through). Entries whose names would lead outside DIR\n"
    "are refused.\n"
    "\n"
    "  -C, --directory DIR  write below DIR instead of the current folder\n"
    "  -k, --key KEY        the 32-bit key of locked entries\n"
    "      --mkdirs         create missing folders (DIR too)\n";

int Percent(int64_t part, int64_t whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 100; }

void RequireShort(const std::string& s, std::size_t limit, const char* what) {
    if (s.size() > limit)
        throw Exception(std::string(what) + " is too long (" + std::to_string(s.size()) + " bytes, at most " +
                        std::to_string(limit) + "): " + s);
}
}  // namespace

int CmdExtract(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, {{"-C", "--directory", true}, {"-k", "--key", true}, {"", "--mkdirs", false}});
    if (cl.Positionals().empty()) throw UsageError("ARCHIVE is required");
    const std::string& path = cl.Positionals()[0];
    RequireShort(path, 255, "the archive's path");

    TStowix c;
    c.CheckStoredSums = true;  // stored entries carry their sum too
    c.ExceptionOnFileError = true;  // a file that cannot be written is an error here, not a silent skip
    c.MakeDirectories = cl.Has("--mkdirs");
    if (auto k = cl.Value("-k")) c.Key = ParseLongint(*k, "-k");
    if (auto dir = cl.Value("-C")) {
        if (dir->empty()) throw UsageError("-C needs a folder");
        RequireShort(*dir, 254, "the folder");
        c.SetTargetPath(*dir);
    }

    // Check the whole archive before anything is written.
    std::vector<ScannedEntry> selected;
    int64_t selectedTotal = 0;
    std::optional<TStringList> list;
    {
        TFileStream file(path, TFileStream::fmOpenRead);
        ArchiveScan scan = ScanArchive(c, file, path);
        if (cl.Positionals().size() > 1) {
            list.emplace();
            TStringList names;
            for (const auto& e : scan.Entries) names.Add(e.Name);
            for (std::size_t i = 1; i < cl.Positionals().size(); ++i) {
                const std::string& typed = cl.Positionals()[i];
                RequireShort(typed, 255, "the name");
                ShortString n = StoredName(typed);
                if (!TStowix::NameInList(names, n)) throw Exception(path + ": not in the archive: " + typed);
                list->Add(n);
            }
        }
        for (const auto& e : scan.Entries)
            if (!list || TStowix::NameInList(*list, e.Name)) {
                selected.push_back(e);
                selectedTotal += e.Header.CompressedSize;
            }
    }

    ProgressBar bar("extracting");
    std::size_t index = 0;
    int64_t done = 0;
    int64_t current = 0;
    std::string currentName;
    ShortString currentTarget;
    c.OnCheckFile = [&](ShortString& target, TCProcessMode) {
        currentTarget = target;
        done += current;
        current = index < selected.size() ? selected[index].Header.CompressedSize : 0;
        currentName = index < selected.size() ? DisplayName(selected[index].Name) : std::string();
        ++index;
        bar.SetLabel(currentName);
        bar.Show(0, Percent(done, selectedTotal));
    };
    if (bar.Enabled())
        c.OnShowProgress = [&](int32_t& p) { bar.Show(p, Percent(done + current * p / 100, selectedTotal)); };

    try {
        c.ExpandFile(path, list ? &*list : nullptr);
    } catch (const EUnsafeEntryName& e) {
        bar.Finish();
        throw Exception(path + ": " + e.Message());
    } catch (const EFOpenError& e) {
        bar.Finish();
        const bool folderMissing = !currentTarget.empty() && !TStowix::DirectoryPresent(DosDirectoryPart(currentTarget));
        std::string hint = !c.MakeDirectories && folderMissing ? " (--mkdirs creates missing folders)" : "";
        throw Exception(path + ": " + (currentName.empty() ? "" : "\"" + currentName + "\": ") + e.Message() + hint);
    } catch (const Exception& e) {
        bar.Finish();
        if (currentName.empty()) throw Exception(path + ": " + e.Message());
        throw Exception(path + ": \"" + currentName + "\": " + e.Message());
    }
    bar.Finish();
    std::printf("%zu %s written\n", index, index == 1 ? "file" : "files");
    return 0;
}
