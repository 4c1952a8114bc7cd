// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/rtl/streams.h"
#include "payload/payload_seal.h"
#include "tools/stowix/archive_input.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/name_selection.h"
#include "tools/stowix/ordered_work.h"
#include "tools/stowix/progress_bar.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/stub_archive.h"
#include "tools/stowix/worker_archive.h"

namespace stowix {

namespace {
// Tests an archive without writing anything: its entries are scanned, narrowed to the given names,
// expanded into a null sink and judged by whether the expansion throws. One thread uses the scan's
// own decoder and stream, several use a WorkerArchive each, and either way the outcomes pass
// through the same report step in archive order. Failed entries, a cut, unmatched names and a
// broken seal add to one failure count, which decides the exit status and whether the closing
// summary is printed.
const char kUsage[] =
    "usage: stowix test [-k KEY] [-j N] [-v|-q] ARCHIVE [NAME...]\n"
    "\n"
    "Expands every entry of an archive (\"-\": standard input) into nothing and\n"
    "checks it: the byte sum of each entry, stored ones too, the key of locked\n"
    "ones, and the expanded size of each. Every entry that fails is reported;\n"
    "the exit status is 1 then. A setup stub stands for the archive it carries,\n"
    "and its seal is checked too. NAMEs choose the entries to test, as\n"
    "extract's do; a NAME that matches nothing is an error. An archive cut\n"
    "short has its whole entries tested, then where it is cut named (status 1).\n"
    "\n"
    "  -k, --key KEY  the 32-bit key of locked entries\n"
    "  -j, --jobs N   expand entries on N threads (default: one per core); the\n"
    "                 same reports in the same order as one thread. Standard\n"
    "                 input is read on one thread\n"
    "  -v, --verbose  name each entry that passes\n"
    "  -q, --quiet    print nothing but errors\n";

// Rounds down: 50 of 200 gives 25. A whole of zero counts as finished, which also avoids dividing
// by zero when there are no compressed bytes.
int Percent(int64_t part, int64_t whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 100; }

// Expands one entry into nothing; the message of its failure, if any.
std::optional<std::string> TestEntry(TStowix& c, TStream& archive, const ArchiveScan& scan, const ScannedEntry& e) {
    TNullStream sink;
    try {
        ExpandEntry(c, archive, scan, e, sink);
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the entry, so it ends the command instead of
        // being reported as damage.
        throw;
    } catch (const std::exception& ex) {
        return HostMessage(ex);
    }
    return std::nullopt;
}
}  // namespace

int CmdTest(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, WithVerbosity({{"-k", "--key", true}, {"-j", "--jobs", true}}));
    const Verbosity verbosity = VerbosityOf(cl);
    if (cl.Positionals().empty()) throw UsageError("ARCHIVE is required");
    const int threads = ThreadsOf(cl);
    TStowix c;
    c.CheckStoredSums = true;  // stored entries carry their sum too
    if (auto k = cl.Value("-k")) c.Key = ParseLongint(*k, "-k");
    InputFile in = OpenInputFile(cl.Positionals()[0], "archive");
    const auto inStub = ArchiveInStub(*in.Stream, in.Shown);
    // inStub is null for a plain archive. Otherwise this reference points at the object behind it,
    // so inStub has to last as long as archive is used.
    TStream& archive = inStub ? static_cast<TStream&>(*inStub) : *in.Stream;
    // An archive cut short: its whole entries are tested, then the cut is
    // reported and the test fails.
    ArchiveScan scan = ScanArchive(c, archive, in.Shown, true);
    if (!ReportWhatFollows(scan, in.Shown)) return 1;
    // The first positional is the archive, the rest are names. Names that match nothing are held
    // back and reported once the entries have been tested.
    const std::vector<std::string> unused =
        KeepSelected(scan, {cl.Positionals().begin() + 1, cl.Positionals().end()});

    ProgressBar bar("testing");
    if (verbosity == Verbosity::Quiet) bar.Disable();
    int64_t done = 0;
    int64_t current = 0;
    if (bar.Enabled())
        c.OnShowProgress = [&](int32_t& p) {
            // done covers finished entries and current the one at work: with done 300, current
            // 200, p 50 and a total of 1000, the bar gets (300 + 100) * 100 / 1000 = 40 percent.
            bar.Show(p, Percent(done + current * p / 100, scan.CompressedTotal));
        };
    std::size_t failed = 0;
    // One entry's outcome, in archive order whatever the number of threads.
    auto report = [&](const ScannedEntry& e, const std::optional<std::string>& why) {
        if (why) {
            bar.Finish();
            PrintError(in.Shown + ": \"" + ShownName(e.Name) + "\": " + *why);
            ++failed;
        } else if (verbosity == Verbosity::Verbose) {
            bar.Finish();
            PrintLine(stdout, ShownName(e.Name) + ": OK");
        }
    };
    const std::string& path = cl.Positionals()[0];
    // Standard input cannot be opened again by path for each worker, and fewer than two entries
    // leave nothing to share out.
    if (threads == 1 || path == "-" || scan.Entries.size() < 2) {
        for (const ScannedEntry& e : scan.Entries) {
            current = e.Header.CompressedSize;
            bar.SetLabel(ShownName(e.Name));
            bar.Show(0, Percent(done, scan.CompressedTotal));
            report(e, TestEntry(c, archive, scan, e));
            // Added only after the test, because the progress callback already counts the running
            // entry through current; adding it earlier would count it twice.
            done += current;
        }
    } else {
        // Each worker reads the archive through a file of its own; the
        // reports come in archive order, as with one thread.
        std::vector<std::unique_ptr<WorkerArchive>> workers;
        for (int w = 0; w < threads; ++w) {
            auto wa = std::make_unique<WorkerArchive>(path, inStub != nullptr);
            // Settings made on c do not reach a worker's own decoder, so they are repeated here.
            // Without the key, a locked entry could fail here yet pass on one thread.
            wa->C.CheckStoredSums = true;
            wa->C.Key = c.Key;
            workers.push_back(std::move(wa));
        }
        OrderedWork<std::optional<std::string>> work;
        work.Count = scan.Entries.size();
        work.Threads = threads;
        work.Work = [&](int w, std::size_t i) {
            // The index one past the last worker has no WorkerArchive and uses the scan's own
            // decoder and stream.
            if (w == threads) return TestEntry(c, archive, scan, scan.Entries[i]);
            return TestEntry(workers[w]->C, workers[w]->Archive(), scan, scan.Entries[i]);
        };
        work.Commit = [&](std::size_t i, std::optional<std::string>& why) {
            const ScannedEntry& e = scan.Entries[i];
            // current stays 0 on this path, so the total moves only as whole entries are
            // committed.
            done += e.Header.CompressedSize;
            bar.SetLabel(ShownName(e.Name));
            bar.Show(100, Percent(done, scan.CompressedTotal));
            report(e, why);
        };
        work.Run();
    }
    bar.Finish();
    if (!ReportCut(scan, in.Shown)) ++failed;
    for (const auto& n : unused) PrintError(in.Shown + ": not in the archive: " + Shown(n));
    failed += unused.size();
    std::string seal;
    // The seal is looked for in the opened file itself, not in the archive carried inside it.
    if (inStub) {
        // The stub runs nothing whose seal does not hold, whatever its archive.
        const payload::SealCheck check = payload::CheckSeal(*in.Stream);
        if (check.State == payload::SealState::Broken) {
            PrintError(in.Shown + ": damaged setup stub: the seal does not hold: " + check.Why);
            ++failed;
        }
        // A broken seal also lands on ", no seal", but it has already raised failed, so the
        // summary that would show this text is not reached.
        seal = check.State == payload::SealState::Intact ? ", the seal holds" : ", no seal";
        if (check.Signed.Present() && verbosity != Verbosity::Quiet)
            std::printf("%s: signature: %s\n", in.Shown.c_str(), payload::SignatureText(check.Signed).c_str());
    }
    if (failed) return 1;
    if (verbosity != Verbosity::Quiet)
        std::printf("%s: %zu %s OK, %lld bytes%s\n", in.Shown.c_str(), scan.Entries.size(),
                    scan.Entries.size() == 1 ? "entry" : "entries", static_cast<long long>(scan.ExpandedTotal),
                    seal.c_str());
    return 0;
}

}  // namespace stowix
