#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "archive/archive_writer.h"
#include "archive/parallel_compress.h"
#include "platform/rtl/exceptions.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/output_file.h"
#include "tools/stowix/progress_bar.h"

namespace fs = std::filesystem;

namespace {
const char kUsage[] =
    "usage: stowix create [-m none|rle|lzh|lh5] [-k KEY] [-C DIR] [-j N] ARCHIVE PATH...\n"
    "\n"
    "Makes an archive of files; folders are walked recursively (in name order).\n"
    "Each file is stored under the path given for it, relative and with \"\\\"\n"
    "between folders (\"..\" is refused, a leading \"/\" dropped), at most 255\n"
    "bytes long. The format holds files only: empty folders, links and other\n"
    "special files are left out. A file that a method cannot make smaller is\n"
    "stored as it is. Empty files go first, as readers stop at the total size.\n"
    "\n"
    "  -m, --method METHOD  none, rle, lzh (the default) or lh5\n"
    "  -k, --key KEY        lock and scramble every coded entry with this\n"
    "                       32-bit key (stored entries cannot be locked)\n"
    "  -C, --directory DIR  read the PATHs inside DIR (ARCHIVE stays where it\n"
    "                       is given)\n"
    "  -j, --jobs N         code files on N threads (default: one per core);\n"
    "                       the archive is the same whatever N\n";

struct Source {
    std::string Host;
    std::string Stored;
    int64_t Size = 0;
};

std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "\\" + b; }

// The stored form of a path as typed: relative, "\" between its parts.
std::string StoredFormOf(const std::string& typed) {
    std::string stored;
    std::size_t start = 0;
    while (start <= typed.size()) {
        std::size_t end = typed.find('/', start);
        if (end == std::string::npos) end = typed.size();
        std::string part = typed.substr(start, end - start);
        if (part == "..")
            throw Exception("cannot store \"" + typed + "\": a stored name may not contain \"..\" (run stowix from a folder above it)");
        if (!part.empty() && part != ".") stored = Join(stored, part);
        start = end + 1;
    }
    return stored;
}

class Collector {
public:
    explicit Collector(const std::string& archive) {
        std::error_code ec;
        archive_ = fs::weakly_canonical(archive, ec);
    }

    void AddPath(const std::string& typed, const std::string& baseDir) {
        fs::path host = baseDir.empty() ? fs::path(typed) : fs::path(baseDir) / typed;
        std::error_code ec;
        fs::file_status st = fs::status(host, ec);
        if (ec || !fs::exists(st)) throw Exception("cannot read \"" + host.string() + "\": no such file or folder");
        Visit(host, StoredFormOf(typed), st);
    }

    std::vector<Source> Files;

private:
    void Visit(const fs::path& host, const std::string& stored, fs::file_status st) {
        std::error_code ec;
        if (fs::is_directory(st)) {
            std::vector<fs::path> children;
            for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec))
                children.push_back(it->path());
            if (ec) throw Exception("cannot read the folder \"" + host.string() + "\": " + ec.message());
            std::sort(children.begin(), children.end());
            for (const auto& child : children)
                Visit(child, Join(stored, child.filename().string()), fs::symlink_status(child, ec));
            return;
        }
        if (!fs::is_regular_file(st)) {
            std::fprintf(stderr, "stowix: left out \"%s\": not a regular file or folder\n", host.c_str());
            return;
        }
        if (!archive_.empty() && fs::weakly_canonical(host, ec) == archive_) return;
        if (stored.empty()) throw Exception("cannot store \"" + host.string() + "\": it has no name");
        if (stored.size() > ShortString::MaxLength)
            throw Exception("cannot store \"" + host.string() + "\": its stored name has " +
                            std::to_string(stored.size()) + " bytes, at most 255 fit");
        Files.push_back({host.string(), stored, static_cast<int64_t>(fs::file_size(host, ec))});
    }

    fs::path archive_;
};

int Percent(int64_t part, int64_t whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 100; }
}  // namespace

int CmdCreate(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args,
                   {{"-m", "--method", true}, {"-k", "--key", true}, {"-C", "--directory", true}, {"-j", "--jobs", true}});
    if (cl.Positionals().size() < 2) throw UsageError("ARCHIVE and at least one PATH are required");
    uint8_t method = MethodLZH;
    if (auto m = cl.Value("-m")) method = ParseMethod(*m);
    TStowix c;
    if (auto k = cl.Value("-k")) c.Key = ParseLongint(*k, "-k");
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (auto j = cl.Value("-j")) {
        const char* end = j->data() + j->size();
        auto [stop, ec] = std::from_chars(j->data(), end, threads);
        if (ec != std::errc() || stop != end || threads < 1 || threads > 1024)
            throw UsageError("-j needs a number of threads from 1 to 1024, not '" + *j + "'");
    }
    const std::string& archive = cl.Positionals()[0];
    if (archive == "-") throw UsageError("ARCHIVE must be a file (the archive is finished by seeking back)");

    Collector files(archive);
    const std::string baseDir = cl.Value("-C").value_or("");
    for (std::size_t i = 1; i < cl.Positionals().size(); ++i) files.AddPath(cl.Positionals()[i], baseDir);
    // A reader stops once the expanded sizes reach the header's total, so an
    // empty file behind the last byte would never be written: empty ones go
    // first, and an archive of nothing but empty files cannot be made.
    std::stable_partition(files.Files.begin(), files.Files.end(), [](const Source& s) { return s.Size == 0; });
    int64_t total = 0;
    for (const auto& f : files.Files) total += f.Size;
    if (total == 0 && !files.Files.empty())
        throw Exception("every file to store is empty: an archive whose total size is 0 expands to nothing");

    OutputFile out(archive);
    TArchiveWriter writer(c, out.Stream(), method);
    ProgressBar bar("creating");
    int64_t done = 0;
    int64_t current = 0;
    if (bar.Enabled())
        c.OnShowProgress = [&](int32_t& p) { bar.Show(p, Percent(done + current * p / 100, total)); };
    std::vector<TWriterEntry> report;
    if (threads == 1) {
        for (const Source& f : files.Files) {
            current = f.Size;
            bar.SetLabel(DisplayName(f.Stored));
            bar.Show(0, Percent(done, total));
            report.push_back(writer.AddFile(f.Host, f.Stored, method));
            done += f.Size;
        }
    } else {
        // Workers show no progress of their own: the bar moves as entries
        // are appended, in archive order.
        std::vector<TFileToAdd> jobs;
        jobs.reserve(files.Files.size());
        for (const Source& f : files.Files) jobs.push_back({f.Host, f.Stored});
        TParallelSettings settings;
        settings.Threads = threads;
        report = AddFilesInParallel(writer, jobs, method, settings, [&](const TWriterEntry& e) {
            done += e.ExpandedSize;
            bar.SetLabel(DisplayName(e.Name));
            bar.Show(100, Percent(done, total));
        });
    }
    writer.Finish();
    bar.Finish();
    out.Commit();

    int64_t stored = 0;
    for (const TWriterEntry& e : report) {
        stored += e.CompressedSize;
        std::string note;
        if (e.StoredInstead) note = "  (stored: " + MethodLabel(e.RequestedMethod) + " could not make it smaller)";
        if (c.Key != 0 && e.Locked <= 0) note += "  (not locked: stored entries carry no lock)";
        std::string ratio = e.ExpandedSize > 0
                                ? std::to_string(static_cast<int>(100.0 * e.CompressedSize / e.ExpandedSize + 0.5)) + "%"
                                : "-";
        std::printf("  %-4s %10d -> %10d %5s  %s%s\n", MethodLabel(e.Method).c_str(), e.ExpandedSize, e.CompressedSize,
                    ratio.c_str(), DisplayName(e.Name).c_str(), note.c_str());
    }
    std::printf("%zu %s, %lld bytes -> %lld in %s\n", report.size(), report.size() == 1 ? "file" : "files",
                static_cast<long long>(total), static_cast<long long>(stored), archive.c_str());
    return 0;
}
