#include <cstdio>
#include <optional>

#include "archive/entry_names.h"
#include "platform/dos/disk_free.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "platform/rtl/streams.h"
#include "tools/stowix/archive_input.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/name_selection.h"
#include "tools/stowix/progress_bar.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/single_entry_view.h"
#include "tools/stowix/tool_files.h"

namespace {
const char kUsage[] =
    "usage: stowix extract [-C DIR] [-k KEY] [-O] [--keep-old-files] [-v|-q] ARCHIVE [NAME...]\n"
    "\n"
    "Writes the entries of an archive to files, with their dates and read-only\n"
    "state, creating the folders they need. ARCHIVE \"-\" reads standard input.\n"
    "A file or link of the same name is replaced (a link is never written\n"
    "through). Entries whose names would lead outside DIR are refused. An entry\n"
    "that fails is reported and the others are still written; the exit status\n"
    "is 1 then.\n"
    "\n"
    "NAMEs choose entries: \"/\" or \"\\\" between folders, \"*\" and \"?\" as in\n"
    "DOS within one part, letters in either case; a folder chooses everything\n"
    "below it. A NAME that matches nothing is an error.\n"
    "\n"
    "  -C, --directory DIR   write below DIR instead of the current folder (ignored with -O)\n"
    "  -k, --key KEY         the 32-bit key of locked entries\n"
    "  -O, --to-stdout       write the entries' data to standard output, no files\n"
    "      --keep-old-files  leave a file that exists alone, and say so\n"
    "      --mkdirs          create missing folders (always done; kept for old scripts)\n"
    "  -v, --verbose         name each entry as it is written\n"
    "  -q, --quiet           print nothing but errors\n";

int Percent(int64_t part, int64_t whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 100; }

void RequireShort(const std::string& s, std::size_t limit, const char* what) {
    if (s.size() > limit)
        throw Exception(std::string(what) + " is too long (" + std::to_string(s.size()) + " bytes, at most " +
                        std::to_string(limit) + "): " + Shown(s));
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

int CmdExtract(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, WithVerbosity({{"-C", "--directory", true},
                                        {"-k", "--key", true},
                                        {"", "--mkdirs", false},
                                        {"-O", "--to-stdout", false},
                                        {"", "--keep-old-files", false}}));
    const Verbosity verbosity = VerbosityOf(cl);
    if (cl.Positionals().empty()) throw UsageError("ARCHIVE is required");
    const bool toStdout = cl.Has("-O");
    const bool keepOld = cl.Has("--keep-old-files");

    TStowix c;
    c.CheckStoredSums = true;  // stored entries carry their sum too
    c.ExceptionOnFileError = true;  // a file that cannot be written is an error here, not a silent skip
    c.MakeDirectories = true;
    c.CheckSpaceBeforeExpand = true;
    if (auto k = cl.Value("-k")) c.Key = ParseLongint(*k, "-k");
    if (auto dir = cl.Value("-C")) {
        if (dir->empty()) throw UsageError("-C needs a folder");
        RequireShort(*dir, 254, "the folder");
        c.SetTargetPath(*dir);
    }
    std::vector<std::string> names(cl.Positionals().begin() + 1, cl.Positionals().end());
    for (const auto& n : names) RequireShort(n, 255, "the name");

    // The whole archive is walked before anything is written: a damaged one
    // is one error and no files.
    InputFile in = OpenInputFile(cl.Positionals()[0], "archive");
    const std::string& shownArchive = in.Shown;
    const ArchiveScan scan = ScanArchive(c, *in.Stream, shownArchive);
    NameSelection selection(names);
    std::vector<const ScannedEntry*> selected;
    int64_t selectedStored = 0;
    int64_t selectedExpanded = 0;
    for (const auto& e : scan.Entries)
        if (selection.Selects(e.Name)) {
            selected.push_back(&e);
            selectedStored += e.Header.CompressedSize;
            selectedExpanded += e.Header.ExpandedSize;
        }

    // The declared sizes must fit before the first byte is written (each
    // entry is checked again as it comes).
    const std::string targetDir = c.TargetPath().empty() ? std::string(".") : c.TargetPath().str();
    const int64_t free = toStdout ? -1 : DosDiskFreeOfPath(ShortString(targetDir));
    if (free >= 0 && selectedExpanded > free) {
        PrintError(shownArchive + ": not enough disk space: the entries to write hold " +
                   std::to_string(selectedExpanded) + " bytes, \"" + ShownPath(targetDir) + "\" has " +
                   std::to_string(free) + " free");
        return 1;
    }

    // Standard input has no name an entry could carry.
    const std::optional<FileIdentity> archiveId =
        cl.Positionals()[0] == "-" ? std::nullopt : IdentityOf(*in.Stream);
    std::FILE* info = toStdout ? stderr : stdout;
    TFileStream out(STDOUT_FILENO, false, "standard output");

    ProgressBar bar("extracting");
    if (verbosity == Verbosity::Quiet) bar.Disable();
    int64_t done = 0;
    int64_t current = 0;
    if (bar.Enabled())
        c.OnShowProgress = [&](int32_t& p) { bar.Show(p, Percent(done + current * p / 100, selectedStored)); };

    std::size_t written = 0, kept = 0, failed = 0;
    for (const ScannedEntry* e : selected) {
        const std::string shownName = ShownName(e->Name);
        current = e->Header.CompressedSize;
        bar.SetLabel(shownName);
        bar.Show(0, Percent(done, selectedStored));
        ShortString target;
        bool keptThis = false;
        bool isArchive = false;
        c.OnCheckFile = [&](ShortString& path, TCProcessMode) {
            target = path;
            const std::optional<FileIdentity> there = IdentityOfName(DosToHostPath(path));
            if (!there) return;
            if (there == archiveId) {
                isArchive = true;
                path = ShortString();
            } else if (keepOld) {
                keptThis = true;
                path = ShortString();
            }
        };
        try {
            if (toStdout) {
                ExpandEntry(c, *in.Stream, scan, *e, out);
            } else {
                SingleEntryView view(*in.Stream, scan.Header, e->HeaderOffset,
                                     e->DataOffset + std::max<int32_t>(e->Header.CompressedSize, 0));
                c.ExpandFromStream(view, nullptr);
                if (isArchive)
                    throw Exception("Cannot create file \"" + target.str() + "\": it is the archive being read");
                if (!keptThis) CheckExpandedSize(DosFileSize(target), e->Header);
            }
        } catch (const EUnsafeEntryName& ex) {
            bar.Finish();
            PrintError(shownArchive + ": " + HostMessage(ex));
            ++failed;
            done += current;
            continue;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& ex) {
            bar.Finish();
            PrintError(shownArchive + ": \"" + shownName + "\": " + HostMessage(ex));
            ++failed;
            done += current;
            continue;
        }
        done += current;
        if (keptThis) {
            ++kept;
            if (verbosity != Verbosity::Quiet) {
                bar.Finish();
                PrintLine(info, "kept the existing " + ShownPath(target.view()));
            }
            continue;
        }
        ++written;
        if (verbosity == Verbosity::Verbose) {
            bar.Finish();
            PrintLine(info, shownName);
        }
    }
    bar.Finish();

    const std::vector<std::string> unused = selection.Unused();
    for (const auto& n : unused) PrintError(shownArchive + ": not in the archive: " + Shown(n));
    if (verbosity != Verbosity::Quiet && !toStdout) {
        std::string summary = Plural(written, "file", "files") + " written";
        if (kept) summary += ", " + std::to_string(kept) + " kept";
        if (failed) summary += ", " + std::to_string(failed) + " failed";
        PrintLine(info, summary);
    }
    return failed || !unused.empty() ? 1 : 0;
}
