// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "archive/archive_writer.h"
#include "archive/parallel_compress.h"
#include "archive/piped_archive.h"
#include "platform/dos/dos_files.h"
#include "platform/rtl/exceptions.h"
#include "tools/stowix/archive_input.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/host.h"
#include "tools/stowix/name_selection.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/output_file.h"
#include "tools/stowix/progress_bar.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/tool_files.h"

namespace stowix {

namespace fs = std::filesystem;

namespace {
// Makes an archive in two passes: Collector first turns the PATHs into a list of Source records,
// then CmdCreate orders that list, checks its total and has a writer code it. A problem with one
// file goes through a callback or a catch, gets its line and raises the shared refused count,
// while the rest goes on. Problems with the whole job raise instead. The output is opened after
// the list has passed its checks and committed after the writer has finished. One entry is coded
// at a time, or several side by side when the writer allows it.
const char kUsage[] =
    "usage: stowix create [-m none|rle|lzh|lh5] [--level N | -1 .. -9] [-k KEY] [-C DIR] [-j N]\n"
    "                     [--exclude PATTERN]... [-T FILE] [--dereference] [-v|-q] ARCHIVE PATH...\n"
    "\n"
    "Makes an archive of files; folders are walked recursively (in name order).\n"
    "ARCHIVE \"-\" writes the archive to standard output. Each file is stored\n"
    "under the path given for it, relative and with \"\\\" between folders (\"..\"\n"
    "is refused, a leading \"/\" dropped), at most 255 bytes long; a name with\n"
    "\"\\\" or \":\" cannot be stored. A folder that holds nothing to store is\n"
    "stored as a folder entry (older readers make an empty file of it). Links\n"
    "and other special files met inside folders are left out with a warning; a\n"
    "link named as a PATH is an error unless --dereference is given. A file\n"
    "dated before 1980 or after 2107 is stored with the nearest date the format\n"
    "holds, and a line says so. An archive holds at most 2 GiB (2147483647\n"
    "bytes) of files. A file that a method cannot\n"
    "make smaller is stored as it is. Empty files go first, as readers stop at\n"
    "the total size. A file that cannot be stored is reported and the others\n"
    "are still stored; the exit status is 1 then.\n"
    "\n"
    "  -m, --method METHOD  none, rle, lzh (the default) or lh5\n"
    "  -1 .. -9, --level N  lh5's level: 1 fastest, 6 the default, 9 smallest\n"
    "  -k, --key KEY        lock and scramble every coded entry with this\n"
    "                       32-bit key; this is no encryption, and entries\n"
    "                       stored without a method stay readable without it\n"
    "  -C, --directory DIR  read the PATHs inside DIR (ARCHIVE stays where it\n"
    "                       is given)\n"
    "  -j, --jobs N         code files on N threads (default: one per core);\n"
    "                       the archive is the same whatever N\n"
    "      --exclude PATTERN leave out what PATTERN matches (as extract's NAMEs,\n"
    "                       against the stored name); repeatable\n"
    "  -T, --files-from FILE the PATHs one a line in FILE (\"-\": standard input)\n"
    "      --dereference    store the file a link named as a PATH points to\n"
    "  -v, --verbose        a line for each file: method, sizes, ratio, name\n"
    "  -q, --quiet          print nothing but errors\n"
    "\n"
    "With SOURCE_DATE_EPOCH set (seconds since 1970), file dates later than it\n"
    "are stored as it and dates are taken in UTC, so that the same files give\n"
    "the same archive whatever the time zone.\n";

// Host is the path to open and Stored the name in the archive, with "\" between its parts. Size is
// taken while collecting and feeds the total that is checked before anything is written.
struct Source {
    std::string Host;
    std::string Stored;
    int64_t Size = 0;
    bool Folder = false;  // a folder that holds nothing stored: a folder entry
};

struct CollectRules {
    bool Dereference = false;  // a link named as a PATH stands for what it points to
    bool Warn = true;          // say what is left out
};

// An empty first part adds no separator: "" and "a" give "a", then "a" and "b" give "a\b". Names
// therefore stay relative.
std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "\\" + b; }

// Why a part of a host path cannot be a part of a stored name, or empty.
std::string PartProblem(const std::string& part) {
    // Just a part that is exactly ".." is refused; a name such as "a..b" passes.
    if (part == "..") return "a stored name may not contain \"..\" (run stowix from a folder above it)";
    if (part.find('\\') != std::string::npos) return "a name with \"\\\" cannot be stored (it would become a folder)";
    if (part.find(':') != std::string::npos) return "a name with \":\" cannot be stored (it would read as a drive)";
    return {};
}

// Walks the PATHs in the order given and appends what can be stored to Files. Refusals are counted
// and passed to the callback, and the walk goes on with the next sibling or PATH. Nothing removes
// duplicates, so a file reached through two PATHs is listed twice. The NameSelection is held by
// reference and must outlive the collector.
class Collector {
public:
    Collector(const std::string& archive, CollectRules rules, NameSelection& excluded,
              std::function<void(const std::string&)> refuse)
        : rules_(rules), excluded_(excluded), refuse_(std::move(refuse)) {
        std::error_code ec;
        // The archive need not exist yet, which weakly_canonical allows. For standard output
        // archive_ stays empty, and that switches off the comparison in Visit.
        if (archive != "-") archive_ = fs::weakly_canonical(FsPath(archive), ec);
    }

    // Builds the stored name from the text as typed and then asks the file system what the path
    // is. Where PATH is absolute, joining it to baseDir yields PATH alone, by the rules of
    // std::filesystem.
    void AddPath(const std::string& typed, const std::string& baseDir) {
        fs::path host = baseDir.empty() ? FsPath(typed) : FsPath(baseDir) / FsPath(typed);
        // The stored form of the path as typed: relative, "\" between parts.
        std::string stored;
        // "./a//b/" splits into ".", "a", "", "b" and "", and gives "a\b". The last part sets
        // start to size + 1, which ends the loop; "<=" lets an empty PATH pass through once.
        std::size_t start = 0;
        while (start <= typed.size()) {
            std::size_t end = typed.find('/', start);
            if (end == std::string::npos) end = typed.size();
            const std::string part = typed.substr(start, end - start);
            if (std::string why = PartProblem(part); !why.empty()) return Refuse(host, why);
            if (!part.empty() && part != ".") stored = Join(stored, part);
            start = end + 1;
        }
        std::error_code ec;
        // symlink_status looks at the link itself; status would follow it, and a link could not be
        // told from its target.
        fs::file_status st = fs::symlink_status(host, ec);
        if (ec || !fs::exists(st)) return Refuse(host, "no such file or folder");
        if (fs::is_symlink(st)) {
            if (!rules_.Dereference)
                return Refuse(host, "it is a symbolic link (--dereference stores the file it points to)");
            // From here on st describes the target, so Visit treats the link as the file or folder
            // it points to.
            st = fs::status(host, ec);
            if (ec || !fs::exists(st)) return Refuse(host, "it is a symbolic link that points to nothing");
        }
        // A PATH such as "." has an empty stored name: there is nothing to match a pattern
        // against, and its children are stored without a prefix.
        if (!stored.empty() && excluded_.Matches(stored)) return;
        Visit(host, stored, st);
    }

    std::vector<Source> Files;

private:
    // Returns nothing, so that callers can write "return Refuse(...)" to drop one item and carry
    // on.
    void Refuse(const fs::path& host, const std::string& why) {
        ++refusals_;
        refuse_("cannot store \"" + Shown(HostText(host)) + "\": " + why);
    }

    // Handles one item and calls itself for the children of a folder. st is passed in because the
    // caller decides whether links are followed: children come with symlink_status, so links
    // inside folders are left out even with --dereference.
    void Visit(const fs::path& host, const std::string& stored, fs::file_status st) {
        std::error_code ec;
        if (fs::is_directory(st)) {
            // The children are gathered before any is visited: directory_iterator gives no
            // particular order, and sorting makes the order of entries repeatable.
            std::vector<fs::path> children;
            for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec))
                children.push_back(it->path());
            // A folder that fails halfway through reading is refused as a whole; none of the
            // children read so far is stored.
            if (ec) return Refuse(host, "cannot read the folder: " + ec.message());
            std::sort(children.begin(), children.end());
            // Both counts are compared after the loop. Excluded children and special files change
            // neither, so a folder holding nothing else still becomes a folder entry. A refused
            // child changes the second, and the folder is then not recorded as empty.
            const std::size_t before = Files.size(), refusedBefore = refusals_;
            for (const auto& child : children) {
                const std::string part = HostText(child.filename());
                if (std::string why = PartProblem(part); !why.empty()) {
                    Refuse(child, why);
                    continue;
                }
                const std::string childStored = Join(stored, part);
                // An excluded folder is not visited, so what lies below it is left out too,
                // whether or not a pattern matches it.
                if (excluded_.Matches(childStored)) continue;
                Visit(child, childStored, fs::symlink_status(child, ec));
            }
            // Nothing below it is stored, and nothing was refused: the folder
            // is an entry of its own.
            if (Files.size() == before && refusals_ == refusedBefore && !stored.empty()) {
                if (stored.size() > ShortString::MaxLength)
                    return Refuse(host, "its stored name has " + std::to_string(stored.size()) +
                                            " bytes, at most 255 fit");
                Files.push_back({HostText(host), stored, 0, true});
            }
            return;
        }
        if (!fs::is_regular_file(st)) {
            const char* kind = fs::is_symlink(st)      ? "a symbolic link"
                               : fs::is_fifo(st)       ? "a named pipe"
                               : fs::is_socket(st)     ? "a socket"
                               : fs::is_block_file(st) || fs::is_character_file(st) ? "a device"
                                                                                    : "not a regular file";
            // Leaving out a special file is no refusal: the exit status does not change, and the
            // line can be silenced.
            if (rules_.Warn)
                std::fprintf(stderr, "stowix: left out \"%s\": %s (the archive holds files and folders only)\n",
                             Shown(HostText(host)).c_str(), kind);
            return;
        }
        // The archive may lie in a folder being stored, for example from an earlier run; it is
        // skipped without a word. Canonical paths are compared, so "./a.stx" and "a.stx" count as
        // the same file.
        if (!archive_.empty() && fs::weakly_canonical(host, ec) == archive_) return;
        if (stored.empty()) return Refuse(host, "it has no name");
        if (stored.size() > ShortString::MaxLength)
            return Refuse(host, "its stored name has " + std::to_string(stored.size()) + " bytes, at most 255 fit");
        // Opened once now, so that a file nobody may read is one line here
        // and not a hole in the archive later.
        if (std::string why = ReadProblem(HostText(host)); !why.empty()) return Refuse(host, why);
        // The size at this moment goes into the total; the file is opened again later, when it is
        // coded.
        const auto size = static_cast<int64_t>(fs::file_size(host, ec));
        if (ec) return Refuse(host, ec.message());
        Files.push_back({HostText(host), stored, size});
    }

    CollectRules rules_;
    NameSelection& excluded_;
    // Compared before and after a folder's children, so it only ever grows.
    std::size_t refusals_ = 0;
    std::function<void(const std::string&)> refuse_;
    fs::path archive_;
};

// SOURCE_DATE_EPOCH, when set: the latest file date to store.
std::optional<std::time_t> SourceDateEpoch() {
    const char* v = std::getenv("SOURCE_DATE_EPOCH");
    if (!v) return std::nullopt;
    const std::string text = v;
    std::time_t t = 0;
    // Set but empty is an error, as is a sign or a space. 18 digits stay below 2^63 (about 9.2 *
    // 10^18), so the loop below cannot overflow a 64-bit time_t.
    const bool digits = !text.empty() && text.size() <= 18 &&
                        std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (!digits) throw Exception("SOURCE_DATE_EPOCH=\"" + text + "\" is not a number of seconds since 1970");
    for (char ch : text) t = t * 10 + (ch - '0');
    return t;
}

// Rounds down: 2 of 3 gives 66. A whole of 0 gives 100 rather than a division by zero.
int Percent(int64_t part, int64_t whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 100; }

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

// Runs the whole command. It returns 1 when anything was refused, even though the archive of the
// other files is complete; errors that stop the job leave as exceptions.
int CmdCreate(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, WithVerbosity(WithLevels({{"-m", "--method", true},
                                                   {"-k", "--key", true},
                                                   {"-C", "--directory", true},
                                                   {"-j", "--jobs", true},
                                                   {"", "--exclude", true},
                                                   {"-T", "--files-from", true},
                                                   {"", "--dereference", false}})));
    const Verbosity verbosity = VerbosityOf(cl);
    std::vector<std::string> paths;
    // The first positional is ARCHIVE. The guard keeps begin() + 1 valid when there are no
    // positionals; the usage error waits until after -T, as the list may supply the PATHs.
    if (!cl.Positionals().empty()) paths.assign(cl.Positionals().begin() + 1, cl.Positionals().end());
    if (auto list = cl.Value("-T")) {
        for (auto& p : ReadNameList(*list)) paths.push_back(std::move(p));
    }
    if (cl.Positionals().empty() || paths.empty()) throw UsageError("ARCHIVE and at least one PATH are required");
    uint8_t method = MethodLZH;
    if (auto m = cl.Value("-m")) method = ParseMethod(*m);
    TStowix c;
    // Level and key belong to the component that the writers below share, so they are set before a
    // writer is made.
    c.CompressionLevel = LevelOf(cl, method);
    if (auto k = cl.Value("-k")) c.Key = ParseLongint(*k, "-k");
    const int threads = ThreadsOf(cl);
    const std::string& archive = cl.Positionals()[0];
    const bool toPipe = archive == "-";
    // With the archive on standard output, everything else goes to standard error.
    std::FILE* info = toPipe ? stderr : stdout;
    // Asked before the folders are walked, so that the mistake shows at once.
    if (toPipe && StandardOutputIsTerminal())
        throw UsageError("the archive would go to the terminal; redirect standard output or give a file");

    // Read early, so that a bad value raises before any file is looked at.
    const std::optional<std::time_t> latestFileTime = SourceDateEpoch();
    std::size_t refused = 0;
    NameSelection excluded(cl.Values("--exclude"));
    CollectRules rules;
    rules.Dereference = cl.Has("--dereference");
    rules.Warn = verbosity != Verbosity::Quiet;
    // Refusals from collecting and open errors from coding add to the same count, which decides
    // the exit status.
    Collector files(archive, rules, excluded, [&](const std::string& line) {
        PrintError(line);
        ++refused;
    });
    const std::string baseDir = cl.Value("-C").value_or("");
    for (const std::string& p : paths) files.AddPath(p, baseDir);
    // A reader stops once the expanded sizes reach the header's total, so an
    // empty file or folder entry behind the last byte would never be seen:
    // folder entries go first, then empty files (the same order for any -j),
    // and an archive of nothing but those cannot be made.
    std::stable_partition(files.Files.begin(), files.Files.end(), [](const Source& s) { return s.Size == 0; });
    // Both passes are stable. File a of 5 bytes, empty file b, folder c and empty file d become b,
    // c, d, a after the first pass and c, b, d, a after this one.
    std::stable_partition(files.Files.begin(), files.Files.end(), [](const Source& s) { return s.Folder; });
    int64_t total = 0;
    for (const auto& f : files.Files) total += f.Size;
    if (files.Files.empty()) {
        // Some PATH was refused and nothing is left; no output has been opened yet.
        if (refused) return 1;  // each refusal has had its line
        throw Exception("nothing to store: the PATHs hold no regular file");
    }
    if (total == 0)
        throw Exception("every file to store is empty (or an empty folder): an archive whose total size is 0 expands to "
                        "nothing");
    // The sum is kept in 64 bits so that it can exceed the limit without wrapping. Past this check
    // the cast to int32_t for PipedArchive loses nothing.
    if (total > INT32_MAX)
        throw Exception("the files hold " + std::to_string(total) +
                        " bytes; an archive holds at most 2147483647 (2 GiB less one byte)");
    if (c.Key != 0 && verbosity != Verbosity::Quiet)
        PrintError("note: a key scrambles and locks the coded entries; it does not encrypt them, and entries stored "
                   "without a method stay readable without it");

    // Opened after the checks above, so that none of them can fail with the output already begun.
    OutputFile out(archive);
    // Standard output cannot seek: each entry is made in a scratch file.
    std::unique_ptr<TFileStream> spool;
    // Declared after spool and therefore destroyed before it: the piped writer is given the
    // scratch stream and a callback that refers to it.
    std::unique_ptr<ArchiveFileWriter> writer;
    if (toPipe) {
        spool = ScratchFile("the archive's next entry");
        // The total is handed over before the first entry, because a pipe cannot be rewound to
        // fill it in later. The callback empties the scratch file for reuse and raises if that
        // fails, as old bytes must not mix with the next entry.
        writer = std::make_unique<PipedArchive>(c, out.Stream(), method, static_cast<int32_t>(total), *spool, [&] {
            if (const std::string why = TruncateToNothing(*spool); !why.empty())
                throw EWriteError("Cannot reuse a scratch file: " + why);
        });
    } else {
        writer = std::make_unique<TArchiveWriter>(c, out.Stream(), method);
    }
    // Both date settings are made before the first entry is added, so that they hold for the whole
    // archive.
    writer->LatestFileTime = latestFileTime;
    writer->DatesInUtc = latestFileTime.has_value();
    // Standard output takes one entry at a time.
    TArchiveWriter* sideBySide = threads > 1 ? writer->SideBySide() : nullptr;
    ProgressBar bar("creating");
    if (verbosity == Verbosity::Quiet) bar.Disable();
    int64_t done = 0;
    int64_t current = 0;
    if (bar.Enabled())
        c.OnShowProgress = [&](int32_t& p) { bar.Show(p, Percent(done + current * p / 100, total)); };
    std::vector<TWriterEntry> report;
    if (!sideBySide) {
        // Each entry codes with its own progress.
        for (const Source& f : files.Files) {
            current = f.Size;
            bar.SetLabel(ShownName(ShortString(f.Stored)));
            bar.Show(0, Percent(done, total));
            done += f.Size;
            try {
                // Just EFOpenError is caught around an entry. Other failures, such as a write
                // error, leave the function and so never reach Commit.
                report.push_back(f.Folder ? writer->AddFolder(f.Host, f.Stored)
                                          : writer->AddFile(f.Host, f.Stored, method));
            } catch (const EFOpenError& e) {
                // Raised before the entry's first byte: the archive goes on
                // without it.
                bar.Finish();
                PrintError("cannot store \"" + Shown(f.Host) + "\": " + HostMessage(e));
                ++refused;
            }
        }
    } else {
        // Workers show no progress of their own: the bar moves as entries
        // are appended, in archive order.
        std::vector<TFileToAdd> jobs;
        // Holds files and no folders, so it may end up shorter than the space reserved.
        jobs.reserve(files.Files.size());
        for (const Source& f : files.Files) {
            if (!f.Folder) {
                jobs.push_back({f.Host, f.Stored});
                continue;
            }
            // Folder entries lie in front of every file (see above).
            try {
                // Added directly while the jobs are gathered. Since the files are coded after this
                // loop, the folder entries keep their place in front.
                report.push_back(writer->AddFolder(f.Host, f.Stored));
            } catch (const EFOpenError& e) {
                PrintError("cannot store \"" + Shown(f.Host) + "\": " + HostMessage(e));
                ++refused;
            }
        }
        TParallelSettings settings;
        settings.Threads = threads;
        // The first callback follows each entry appended; the second takes a file that could not
        // be opened and lets the others go on, as the catch in the other branch does.
        std::vector<TWriterEntry> coded = AddFilesInParallel(
            *sideBySide, jobs, method, settings,
            [&](const TWriterEntry& e) {
                done += e.ExpandedSize;
                bar.SetLabel(ShownName(e.Name));
                bar.Show(100, Percent(done, total));
            },
            [&](const TFileToAdd& f, const EFOpenError& e) {
                bar.Finish();
                PrintError("cannot store \"" + Shown(f.HostPath) + "\": " + HostMessage(e));
                ++refused;
            });
        // The folders are already in report, so appending the files keeps it in archive order.
        report.insert(report.end(), coded.begin(), coded.end());
    }
    // The writer must finish before Commit, or the output would be committed while the archive is
    // still incomplete.
    writer->Finish();
    bar.Finish();
    out.Commit();

    // The archive's size from what went into it: standard output cannot say.
    int64_t archiveSize = TArchiveHeader::Size;
    std::size_t folders = 0;
    for (const TWriterEntry& e : report) {
        // An entry takes its header, its name and its coded data: "a.txt" coded to 100 bytes adds
        // TEntryHeader::Size + 5 + 100. The sum is 64 bits wide, since headers and names come on
        // top of up to 2 GiB of data.
        archiveSize += TEntryHeader::Size + static_cast<int64_t>(e.Name.size()) + e.CompressedSize;
        if (e.Attributes & faDirectory) ++folders;
        // Stands before the test for verbose, so that a changed date is told in a normal run too.
        if (e.DateClamped && verbosity != Verbosity::Quiet)
            PrintError("warning: \"" + ShownName(e.Name) + "\" is dated outside 1980..2107, which the format holds; " +
                       "stored as " + DosDateText(e.DateTime));
        if (verbosity != Verbosity::Verbose) continue;
        std::string note;
        if (e.StoredInstead) note = "  (stored: " + MethodLabel(e.RequestedMethod) + " could not make it smaller)";
        // With a key set, an entry that is not locked was stored without coding. Folder entries
        // hold no data, so the note would mean nothing for them.
        if (c.Key != 0 && e.Locked <= 0 && !(e.Attributes & faDirectory))
            note += "  (not scrambled: stored entries stay readable without the key)";
        if (e.Attributes & faDirectory) note += "  (empty folder)";
        // Adding 0.5 rounds to the nearest percent: 2 of 3 bytes gives 67%. 100.0 makes the
        // product a double, which a 32-bit product could overflow. An empty entry has no ratio and
        // shows "-".
        std::string ratio = e.ExpandedSize > 0
                                ? std::to_string(static_cast<int>(100.0 * e.CompressedSize / e.ExpandedSize + 0.5)) + "%"
                                : "-";
        // The columns take 39 characters, and ten digits hold the largest int32_t. The name is
        // appended as a string outside the buffer, so its length does not matter.
        char row[64];
        std::snprintf(row, sizeof row, "  %-4s %10d -> %10d %5s  ", MethodLabel(e.Method).c_str(), e.ExpandedSize,
                      e.CompressedSize, ratio.c_str());
        PrintLine(info, row + ShownName(e.Name) + note);
    }
    if (verbosity != Verbosity::Quiet) {
        // report holds what was really stored, so refused files are not counted here.
        std::string what = Plural(report.size() - folders, "file", "files");
        if (folders) what += " and " + Plural(folders, "empty folder", "empty folders");
        PrintLine(info, what + ", " + std::to_string(total) + " bytes -> " +
                            (toPipe ? std::string("standard output") : Shown(archive)) + ", " +
                            std::to_string(archiveSize) + " bytes");
    }
    return refused ? 1 : 0;
}

}  // namespace stowix
