// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "archive/entry_names.h"
#include "payload/payload_seal.h"
#include "platform/dos/disk_free.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/utf8.h"
#include "tools/stowix/archive_input.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/host.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/name_selection.h"
#include "tools/stowix/ordered_work.h"
#include "tools/stowix/progress_bar.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/scratch_names.h"
#include "tools/stowix/single_entry_view.h"
#include "tools/stowix/stub_archive.h"
#include "tools/stowix/tool_files.h"
#include "tools/stowix/worker_archive.h"

namespace stowix {

namespace {
const char kUsage[] =
    "usage: stowix extract [-C DIR] [-k KEY] [-j N] [-O] [--keep-old-files] [--exclude PATTERN]... [-T FILE]\n"
    "                      [--strip-components N] [-v|-q] ARCHIVE [NAME...]\n"
    "\n"
    "Writes the entries of an archive to files, with their dates and read-only\n"
    "state, creating the folders they need; a folder entry (an empty folder)\n"
    "becomes a folder. ARCHIVE \"-\" reads standard input; a setup stub stands\n"
    "for the archive it carries (nothing comes out when its seal does not hold).\n"
    "A file or link of the same name is replaced (a link is never written\n"
    "through) once the entry is whole: an entry that fails leaves no partial\n"
    "file and the old one as it was. Entries whose names would lead outside\n"
    "DIR are refused. An entry that fails is reported and the others are still\n"
    "written; the exit status is 1 then. An archive cut short yields every entry\n"
    "whose data are whole; the first that is not is reported (\"archive cut\n"
    "short at entry NAME: N of M bytes\") and the exit status is 1.\n"
    "\n"
    "NAMEs choose entries: \"/\" or \"\\\" between folders, \"*\" and \"?\" as in\n"
    "DOS within one part, letters in either case; a folder chooses everything\n"
    "below it, and a NAME without \"/\" also matches the last part of a name at\n"
    "any depth (\"*.txt\"). A NAME without wildcards that an entry carries\n"
    "exactly picks that entry alone, not one that differs only in case. A NAME\n"
    "that matches nothing is an error.\n"
    "\n"
    "  -C, --directory DIR   write below DIR instead of the current folder (ignored with -O)\n"
    "  -k, --key KEY         the 32-bit key of locked entries\n"
    "  -j, --jobs N          expand entries on N threads (default: one per core);\n"
    "                        they are placed in archive order, so the files,\n"
    "                        messages and errors are those of one thread.\n"
    "                        Standard input and -O run on one thread\n"
    "  -O, --to-stdout       write the entries' data to standard output, no files\n"
    "      --keep-old-files  leave a file that exists alone, and say so\n"
    "      --exclude PATTERN leave out the entries PATTERN matches (as a NAME);\n"
    "                        repeatable\n"
    "  -T, --files-from FILE the NAMEs one a line in FILE (\"-\": standard input)\n"
    "      --strip-components N\n"
    "                        drop the first N folders of each name; entries\n"
    "                        that have no more are left out\n"
    "      --mkdirs          create missing folders (always done; kept for old scripts)\n"
    "  -v, --verbose         name each entry as it is written\n"
    "  -q, --quiet           print nothing but errors\n";

int Percent(int64_t part, int64_t whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 100; }

void RequireShort(const std::string& s, std::size_t limit, const char* what) {
    if (s.size() > limit)
        throw Exception(std::string(what) + " is too long (" + std::to_string(s.size()) + " bytes, at most " +
                        std::to_string(limit) + "): " + Shown(s));
}

// Each file is written under a scratch name beside its target and takes the
// target's name only once it is whole: an entry that fails (damaged data, a
// full disk, a wrong key) leaves nothing half-written, and the file it would
// have replaced stays as it was. The scratch name is one that nothing holds
// yet. The search is bounded: a folder that holds a thousand of them in a
// row is refused.
std::string ScratchNameBeside(const std::string& target, std::atomic<unsigned>& serial) {
    const std::string dir = DosDirectoryPart(target);
    for (int tries = 0; tries < 1000; ++tries) {
        const std::string candidate = dir + ".stowix-partial-" + std::to_string(++serial);
        if (!IdentityOfName(DosToHostPath(candidate))) return candidate;
    }
    throw EFOpenError("Cannot create file \"" + target + "\": no free scratch name beside it");
}

// What stands at a target name and may not be replaced: a FIFO, device or
// socket (a folder makes the rename fail on its own).
bool IsSpecialFile(const std::string& hostPath) {
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(FsPath(hostPath), ec).type();
    return type == std::filesystem::file_type::fifo || type == std::filesystem::file_type::socket ||
           type == std::filesystem::file_type::block || type == std::filesystem::file_type::character;
}

void RefuseSpecialTarget(const std::string& target) {
    if (IsSpecialFile(DosToHostPath(target)))
        throw EFOpenError("Cannot create file \"" + target +
                          "\": not a regular file (a FIFO, device or socket is never replaced)");
}

// The scratch file's size, and its rename onto the target: both relative to
// the folder that holds them, reached without following a link below the
// target folder (see tool_files.h); nothing after the driver's walk goes by
// path.
int64_t WrittenSize(const std::string& file, std::size_t trusted) {
    std::string problem;
    const int64_t size = ScratchFileSize(DosToHostPath(file), trusted, problem);
    if (size < 0) throw EFOpenError("Cannot create file \"" + file + "\": " + problem);
    return size;
}

// Gives the finished scratch file its target's name; a file or link there
// is replaced, never written through.
void PlaceScratch(const std::string& scratch, const std::string& target, std::size_t trusted) {
    const ScratchPlacement placed = PlaceScratchFile(DosToHostPath(scratch), DosToHostPath(target), trusted);
    if (!placed.Done) throw EFOpenError("Cannot create file \"" + target + "\": " + placed.Problem);
}

// Removes what a failed entry left at its scratch name. The driver may have
// failed before it made the file (a link on the way, a folder it could not
// make), so the name is taken only as a regular file reached through no
// link below the target folder.
void RemoveScratch(const std::string& scratch, std::size_t trusted) {
    if (!scratch.empty()) RemoveScratchFile(DosToHostPath(scratch), trusted);
}

// A message about the scratch file speaks of the target instead.
std::string ForTarget(std::string message, const std::string& scratch, const std::string& target) {
    if (scratch.empty()) return message;
    const std::string from = ShownPath(scratch), to = ShownPath(target);
    for (auto at = message.find(from); at != std::string::npos; at = message.find(from, at + to.size()))
        message.replace(at, from.size(), to);
    return message;
}

// The stored name less its first n folders; empty when nothing is left.
ShortString StrippedName(const ShortString& name, std::size_t n) {
    std::string_view rest = name.view();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = rest.find_first_of("\\/");
        if (at == std::string_view::npos) return ShortString();
        rest.remove_prefix(at + 1);
        while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
    }
    return ShortString(rest);
}

std::string DropSeparator(std::string dir) {
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
}

// Why the folder to write in cannot be made: a part of its path that is
// no folder is named as such ("/dev/null" in "/dev/null/x"), else the
// system's reason.
std::string FolderProblem(const std::string& dir, const std::exception& ex) {
    for (std::size_t at = dir.find_first_of("\\/", 1); at != std::string::npos; at = dir.find_first_of("\\/", at + 1)) {
        std::error_code ec;
        const std::string part = DosToHostPath(dir.substr(0, at));
        const auto type = std::filesystem::status(FsPath(part), ec).type();
        if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::directory &&
            type != std::filesystem::file_type::none)
            return "\"" + ShownPath(dir.substr(0, at)) + "\" is not a folder";
    }
    return HostMessage(ex);
}

// How one entry went on its worker: expanded into its scratch file (placed
// later, at its turn), written in place, kept, or failed with the message
// to print (after the archive's name, and the entry's unless unsafe).
struct EntryOutcome {
    enum class Kind { Expanded, Kept, Failed, Unsafe } State = Kind::Expanded;
    std::string Target, Scratch;
    std::unique_ptr<ScratchName> Held;
    std::string Message;
};

struct ExtractRules {
    const ArchiveScan& Scan;
    std::size_t Strip;
    bool KeepOld;
    std::optional<FileIdentity> ArchiveId;
    TStream* ToStdout;  // -O: the entries' data go there
    std::size_t Trusted;  // the part of every target path that the user chose
};

// Host file -> the entry written there, and the path it was written by.
struct PlacedEntry {
    std::string Name;    // as shown
    std::string Target;  // the path the entry named
};
using PlacedFiles = std::map<std::pair<uint64_t, uint64_t>, PlacedEntry>;

// An archive may hold one name several times: the last one wins, as it
// always has. But two different stored names may reach one file of the host
// ("A" and "a" where case does not count, "d\\f" and "d\\\\f"): the later one
// is refused, and the file keeps what the earlier entry wrote.
void RefuseWrittenAlready(const PlacedFiles& placed, const std::optional<FileIdentity>& there, const std::string& path) {
    if (!there) return;
    const auto earlier = placed.find(std::make_pair(there->Device, there->Number));
    if (earlier != placed.end() && earlier->second.Target != path)
        throw EFOpenError("Cannot create file \"" + path + "\": the entry \"" + earlier->second.Name +
                          "\" was written to that file already");
}

// Expands one entry: into a scratch file beside its target, which it does
// not yet replace, or to standard output with -O. c is the calling thread's
// own component, archive its own stream on the archive; placed is known on
// the calling thread only (a worker's entry meets it when it is placed).
EntryOutcome ExpandToScratch(TStowix& c, TStream& archive, const ScannedEntry& e, const ExtractRules& rules,
                             std::atomic<unsigned>& serial, const PlacedFiles* placed) {
    EntryOutcome o;
    bool isArchive = false;
    const bool folder = e.Header.IsFolder();
    c.OnCheckFile = [&](std::string& path, TCProcessMode) {
        if (rules.Strip) path = c.TargetPath() + StrippedName(EntryHostName(e.Name), rules.Strip).str();
        o.Target = path;
        if (folder) return;  // made as it is, or found there
        const std::optional<FileIdentity> there = IdentityOfName(DosToHostPath(path));
        if (there == rules.ArchiveId && there) {
            isArchive = true;
            path.clear();
            return;
        }
        if (placed) RefuseWrittenAlready(*placed, there, path);
        if (there && rules.KeepOld) {
            o.State = EntryOutcome::Kind::Kept;
            path.clear();
            return;
        }
        if (there) RefuseSpecialTarget(path);
        o.Scratch = ScratchNameBeside(path, serial);
        if (!o.Scratch.empty()) {
            o.Held = std::make_unique<ScratchName>(DosToHostPath(o.Scratch));
            path = o.Scratch;
        }
    };
    try {
        if (rules.ToStdout) {
            ExpandEntry(c, archive, rules.Scan, e, *rules.ToStdout);
        } else {
            SingleEntryView view(archive, rules.Scan.Header, e.HeaderOffset,
                                 e.DataOffset + std::max<int32_t>(e.Header.CompressedSize, 0));
            c.ExpandFromStream(view, nullptr);
            if (isArchive)
                throw Exception("Cannot create file \"" + o.Target + "\": it is the archive being read");
            if (o.State != EntryOutcome::Kind::Kept && !folder)
                CheckExpandedSize(WrittenSize(o.Scratch.empty() ? o.Target : o.Scratch, rules.Trusted), e.Header);
        }
    } catch (const EUnsafeEntryName& ex) {
        o.State = EntryOutcome::Kind::Unsafe;
        o.Message = HostMessage(ex);
    } catch (const std::bad_alloc&) {
        c.OnCheckFile = nullptr;
        RemoveScratch(o.Scratch, rules.Trusted);
        throw;
    } catch (const std::exception& ex) {
        RemoveScratch(o.Scratch, rules.Trusted);
        o.State = EntryOutcome::Kind::Failed;
        o.Message = ForTarget(HostMessage(ex), o.Scratch, o.Target);
    }
    c.OnCheckFile = nullptr;
    return o;
}

// Gives an expanded entry its target's name, at its turn in archive order.
// A file that an earlier entry wrote meanwhile is refused, or kept with
// --keep-old-files, as one thread would have done before expanding.
void PlaceEntry(EntryOutcome& o, std::size_t targetPath, bool keepOld, const PlacedFiles& placed) {
    using Kind = EntryOutcome::Kind;
    // Kept on a worker: the file may be one an earlier entry wrote.
    const bool keptEarly = o.State == Kind::Kept;
    if (!keptEarly && ((o.State != Kind::Expanded && o.State != Kind::Failed) || o.Scratch.empty())) return;
    const std::optional<FileIdentity> there = IdentityOfName(DosToHostPath(o.Target));
    try {
        RefuseWrittenAlready(placed, there, o.Target);
    } catch (const EFOpenError& ex) {
        RemoveScratch(o.Scratch, targetPath);
        o.State = Kind::Failed;
        o.Message = HostMessage(ex);
        return;
    }
    if (keptEarly) return;
    if (keepOld && there) {
        RemoveScratch(o.Scratch, targetPath);
        o.State = Kind::Kept;
        return;
    }
    if (o.State == Kind::Failed) return;
    try {
        PlaceScratch(o.Scratch, o.Target, targetPath);
    } catch (const std::bad_alloc&) {
        RemoveScratch(o.Scratch, targetPath);
        throw;
    } catch (const std::exception& ex) {
        RemoveScratch(o.Scratch, targetPath);
        o.State = Kind::Failed;
        o.Message = ForTarget(HostMessage(ex), o.Scratch, o.Target);
    }
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

int CmdExtract(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, WithVerbosity({{"-C", "--directory", true},
                                        {"-k", "--key", true},
                                        {"-j", "--jobs", true},
                                        {"", "--mkdirs", false},
                                        {"-O", "--to-stdout", false},
                                        {"", "--keep-old-files", false},
                                        {"", "--exclude", true},
                                        {"-T", "--files-from", true},
                                        {"", "--strip-components", true}}));
    const Verbosity verbosity = VerbosityOf(cl);
    if (cl.Positionals().empty()) throw UsageError("ARCHIVE is required");
    const bool toStdout = cl.Has("-O");
    const bool keepOld = cl.Has("--keep-old-files");
    std::size_t strip = 0;
    if (auto n = cl.Value("--strip-components")) strip = static_cast<std::size_t>(ParseSize(*n, "--strip-components"));

    TStowix c;
    c.CheckStoredSums = true;  // stored entries carry their sum too
    c.ExceptionOnFileError = true;  // a file that cannot be written is an error here, not a silent skip
    c.MakeDirectories = true;
    c.CheckSpaceBeforeExpand = true;
    if (auto k = cl.Value("-k")) c.Key = ParseLongint(*k, "-k");
    if (auto dir = cl.Value("-C")) {
        if (dir->empty()) throw UsageError("-C needs a folder");
        c.SetTargetPath(*dir);
    }
    std::vector<std::string> names(cl.Positionals().begin() + 1, cl.Positionals().end());
    if (auto list = cl.Value("-T")) {
        if (*list == "-" && cl.Positionals()[0] == "-")
            throw UsageError("-T - and ARCHIVE - cannot both be standard input");
        for (auto& n : ReadNameList(*list)) names.push_back(std::move(n));
    }
    for (const auto& n : names) RequireShort(n, 255, "the name");

    // The whole archive is walked before anything is written: a damaged one
    // (an unreadable archive header, a negative size) is one error and no
    // files.
    InputFile in = OpenInputFile(cl.Positionals()[0], "archive");
    const std::string& shownArchive = in.Shown;
    const auto inStub = ArchiveInStub(*in.Stream, in.Shown);
    TStream& archive = inStub ? static_cast<TStream&>(*inStub) : *in.Stream;
    // Nothing comes out of a stub whose seal does not hold, as the stub
    // itself expands nothing then.
    if (inStub) {
        const payload::SealCheck check = payload::CheckSeal(*in.Stream);
        if (check.State == payload::SealState::Broken)
            throw Exception(shownArchive + ": damaged setup stub: the seal does not hold: " + check.Why);
    }
    // An archive cut short: the entries whose data are whole are written,
    // then the cut is reported and the status is 1; the entry cut short is
    // never begun.
    const ArchiveScan scan = ScanArchive(c, archive, shownArchive, true);
    NameSelection selection(names);
    NameSelection excluded(cl.Values("--exclude"));
    std::vector<ShortString> stored;
    for (const auto& e : scan.Entries) stored.push_back(e.Name);
    const bool dataCut = scan.Cut.Where == ArchiveCut::Kind::Data;
    if (dataCut) stored.push_back(scan.CutName);
    selection.KnowEntries(stored);
    excluded.KnowEntries(stored);
    // A NAME that picks the entry cut short is answered by the cut's line.
    if (dataCut) (void)selection.Selects(scan.CutName.view());
    std::vector<const ScannedEntry*> selected;
    int64_t selectedStored = 0;
    int64_t selectedExpanded = 0;
    for (const auto& e : scan.Entries)
        if (selection.Selects(e.Name.view()) && !excluded.Matches(e.Name.view()) &&
            !(strip && StrippedName(e.Name, strip).empty()) && !(toStdout && e.Header.IsFolder())) {
            selected.push_back(&e);
            selectedStored += e.Header.CompressedSize;
            selectedExpanded += e.Header.ExpandedSize;
        }

    // The declared sizes must fit before the first byte is written (each
    // entry is checked again as it comes).
    const std::string targetDir = c.TargetPath().empty() ? std::string(".") : c.TargetPath();
    const int64_t free = toStdout ? -1 : DosDiskFreeOfPath(ShortString(targetDir));
    if (free >= 0 && selectedExpanded > free) {
        PrintError(shownArchive + ": not enough disk space: the entries to write hold " +
                   std::to_string(selectedExpanded) + " bytes, \"" + ShownPath(targetDir) + "\" has " +
                   std::to_string(free) + " free");
        return 1;
    }

    // The folder to write in is made (or found wanting) once, not once for
    // each entry.
    if (!toStdout && !c.TargetPath().empty() && !selected.empty()) {
        try {
            TStowix::MakeDirectoryPath(c.TargetPath(), c.TargetPath());
        } catch (const Exception& ex) {
            PrintError("cannot write below \"" + ShownPath(DropSeparator(targetDir)) + "\": " + FolderProblem(targetDir, ex));
            return 1;
        }
    }

    // Standard input has no name an entry could carry.
    const std::optional<FileIdentity> archiveId =
        cl.Positionals()[0] == "-" ? std::nullopt : IdentityOf(*in.Stream);
    std::FILE* info = toStdout ? stderr : stdout;
    TFileStream out(kStandardOutput, false, "standard output");

    ProgressBar bar("extracting");
    if (verbosity == Verbosity::Quiet) bar.Disable();
    int64_t done = 0;
    int64_t current = 0;
    if (bar.Enabled())
        c.OnShowProgress = [&](int32_t& p) { bar.Show(p, Percent(done + current * p / 100, selectedStored)); };

    // The part of every target path that the user chose: links in it are
    // followed, none below it.
    const std::size_t trusted = DosToHostPath(c.TargetPath()).size();
    std::size_t written = 0, kept = 0, failed = 0;
    std::atomic<unsigned> scratchSerial{0};
    PlacedFiles placed;
    const ExtractRules rules{scan, strip, keepOld, archiveId, toStdout ? &out : nullptr, trusted};
    // Prints what became of an entry, at its turn.
    auto report = [&](const ScannedEntry& e, EntryOutcome& o) {
        done += e.Header.CompressedSize;
        switch (o.State) {
            case EntryOutcome::Kind::Unsafe:
                bar.Finish();
                PrintError(shownArchive + ": " + o.Message);
                ++failed;
                break;
            case EntryOutcome::Kind::Failed:
                bar.Finish();
                PrintError(shownArchive + ": \"" + ShownName(e.Name) + "\": " + o.Message);
                ++failed;
                break;
            case EntryOutcome::Kind::Kept:
                ++kept;
                if (verbosity != Verbosity::Quiet) {
                    bar.Finish();
                    PrintLine(info, "kept the existing " + ShownPath(o.Target));
                }
                break;
            case EntryOutcome::Kind::Expanded:
                if (!toStdout && !e.Header.IsFolder())
                    if (const auto id = IdentityOfName(DosToHostPath(o.Target)))
                        placed.emplace(std::make_pair(id->Device, id->Number), PlacedEntry{ShownName(e.Name), o.Target});
                ++written;
                if (verbosity == Verbosity::Verbose) {
                    bar.Finish();
                    PrintLine(info, ShownName(e.Name));
                }
                break;
        }
    };
    const int threads = ThreadsOf(cl);
    if (threads == 1 || toStdout || cl.Positionals()[0] == "-" || selected.size() < 2) {
        for (const ScannedEntry* e : selected) {
            current = e->Header.CompressedSize;
            bar.SetLabel(ShownName(e->Name));
            bar.Show(0, Percent(done, selectedStored));
            EntryOutcome o = ExpandToScratch(c, archive, *e, rules, scratchSerial, &placed);
            PlaceEntry(o, trusted, keepOld, placed);
            report(*e, o);
        }
    } else {
        // Workers expand the entries side by side, each through its own
        // opening of the archive; the calling thread places them and reports
        // in archive order. A folder entry, and an entry written in place
        // (no scratch name fits beside it), waits for those before it and
        // runs alone.
        std::vector<std::unique_ptr<WorkerArchive>> workers;
        for (int w = 0; w < threads; ++w) {
            auto wa = std::make_unique<WorkerArchive>(cl.Positionals()[0], inStub != nullptr);
            wa->C.CheckStoredSums = c.CheckStoredSums;
            wa->C.ExceptionOnFileError = c.ExceptionOnFileError;
            wa->C.MakeDirectories = c.MakeDirectories;
            wa->C.CheckSpaceBeforeExpand = c.CheckSpaceBeforeExpand;
            wa->C.Key = c.Key;
            if (!c.TargetPath().empty()) wa->C.SetTargetPath(c.TargetPath());
            workers.push_back(std::move(wa));
        }
        OrderedWork<EntryOutcome> work;
        work.Count = selected.size();
        work.Threads = threads;
        work.MustRunAlone = [&](std::size_t i) { return selected[i]->Header.IsFolder(); };
        work.Work = [&](int w, std::size_t i) {
            if (w == threads) return ExpandToScratch(c, archive, *selected[i], rules, scratchSerial, &placed);
            return ExpandToScratch(workers[w]->C, workers[w]->Archive(), *selected[i], rules, scratchSerial, nullptr);
        };
        c.OnShowProgress = nullptr;
        work.Commit = [&](std::size_t i, EntryOutcome& o) {
            const ScannedEntry& e = *selected[i];
            PlaceEntry(o, trusted, keepOld, placed);
            report(e, o);
            bar.SetLabel(ShownName(e.Name));
            bar.Show(100, Percent(done, selectedStored));
        };
        work.Run();
    }
    bar.Finish();

    const bool whole = ReportCut(scan, shownArchive);
    const std::vector<std::string> unused = selection.Unused();
    for (const auto& n : unused) PrintError(shownArchive + ": not in the archive: " + Shown(n));
    if (verbosity != Verbosity::Quiet && !toStdout) {
        std::string summary = Plural(written, "file", "files") + " written";
        if (kept) summary += ", " + std::to_string(kept) + " kept";
        if (failed) summary += ", " + std::to_string(failed) + " failed";
        PrintLine(info, summary);
    }
    return failed || !whole || !unused.empty() ? 1 : 0;
}

}  // namespace stowix
