// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <cstdio>

#include "payload/payload_seal.h"
#include "platform/rtl/streams.h"
#include "tools/stowix/archive_input.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/name_selection.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/stub_archive.h"

namespace stowix {

namespace {
// Lists the entries of an archive, given directly or carried in a setup stub, and turns what it
// finds into an exit status. CmdList picks the stream, scans it, narrows the scan to the names
// asked for, checks a stub's seal and then prints nothing, bare names or a table. A name without a
// match and a broken seal are remembered in status while the listing goes on. The three returns
// after that go through ReportCut, whose false overrides status with 1.
const char kUsage[] =
    "usage: stowix list [-v|-q|--names] ARCHIVE [NAME...]\n"
    "\n"
    "Shows every entry of an archive (\"-\": standard input): method, expanded\n"
    "and stored size, ratio, date, attributes (R read-only, H hidden, S system,\n"
    "V volume, D directory, A archive), checksum and lock (locked: a key is\n"
    "needed; scrambled: the stored bytes are scrambled with the key too).\n"
    "Control characters in names are shown as \\xNN. A setup stub stands for the\n"
    "archive it carries; one whose seal does not hold is an error (status 1).\n"
    "An archive cut short lists the entries whose data are whole, then names\n"
    "where it is cut (status 1).\n"
    "NAMEs choose entries as extract's do (see 'stowix\n"
    "extract --help'); a NAME that matches nothing is an error.\n"
    "\n"
    "A key only scrambles: the entries stored without a method (\"none\") are\n"
    "readable without it.\n"
    "\n"
    "  -v, --verbose  also the archive header, where each entry's data lie and\n"
    "                 how many entries are scrambled\n"
    "      --names    the names alone, one a line (\"/\" between folders)\n"
    "  -q, --quiet    print nothing but errors (the exit status tells whether\n"
    "                 the archive could be read)\n";
}

int CmdList(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, WithVerbosity({{"", "--names", false}}));
    const Verbosity verbosity = VerbosityOf(cl);
    if (cl.Positionals().empty()) throw UsageError("ARCHIVE is required");
    InputFile in = OpenInputFile(cl.Positionals()[0], "archive");
    const auto inStub = ArchiveInStub(*in.Stream, in.Shown);
    // Both kinds of input go through the same scan. For a stub the reference points at what inStub
    // holds, so inStub has to live as long as archive is used.
    TStream& archive = inStub ? static_cast<TStream&>(*inStub) : *in.Stream;
    TStowix c;
    // An archive cut short lists its whole entries, then says where it is cut.
    ArchiveScan scan = ScanArchive(c, archive, in.Shown, true);
    if (!ReportWhatFollows(scan, in.Shown)) return 1;
    // The first positional is the archive and the rest select entries. The names handed back are
    // those that matched nothing.
    const std::vector<std::string> unused =
        KeepSelected(scan, {cl.Positionals().begin() + 1, cl.Positionals().end()});
    for (const auto& n : unused) PrintError(in.Shown + ": not in the archive: " + Shown(n));
    int status = unused.empty() ? 0 : 1;
    // A stub whose seal does not hold is damaged, whatever its listing says.
    if (inStub) {
        // The seal belongs to the whole stub, so it is checked on the file's own stream and not on
        // archive.
        const payload::SealCheck check = payload::CheckSeal(*in.Stream);
        if (check.State == payload::SealState::Broken) {
            PrintError(in.Shown + ": damaged setup stub: the seal does not hold: " + check.Why);
            status = 1;
        }
    }
    // The quiet form leaves after the selection and the seal check, so its status also reflects
    // missing names and a broken seal.
    if (verbosity == Verbosity::Quiet) return ReportCut(scan, in.Shown) ? status : 1;
    if (cl.Has("--names")) {
        for (const ScannedEntry& e : scan.Entries) PrintLine(stdout, ShownName(e.Name));
        std::fflush(stdout);
        return ReportCut(scan, in.Shown) ? status : 1;
    }
    const bool verbose = verbosity == Verbosity::Verbose;
    if (verbose)
        std::printf("archive: method %s, total size %d, type %u, locked %d\n", Shown(scan.CompressID.view()).c_str(),
                    scan.Header.TotalSize, scan.Header.ArchiveType, scan.Header.Locked);
    std::printf("%-6s %10s %10s %6s  %-19s  %-6s  %-8s  %-9s  %s%s\n", "method", "size", "stored", "ratio", "date",
                "attr", "checksum", "lock", verbose ? "    offset  " : "", "name");
    for (const ScannedEntry& e : scan.Entries) {
        const TEntryHeader& h = e.Header;
        // Adding a half before the cast cuts off the fraction rounds to the nearest whole percent:
        // 2 of 3 bytes give 66.67 + 0.5 = 67.17, shown as 67%. An empty entry gets a dash, which
        // also avoids dividing by zero.
        std::string ratio = h.ExpandedSize > 0
                                ? std::to_string(static_cast<int>(100.0 * h.CompressedSize / h.ExpandedSize + 0.5)) + "%"
                                : "-";
        char offset[32] = "";
        if (verbose) std::snprintf(offset, sizeof offset, "%10lld  ", static_cast<long long>(e.DataOffset));
        char row[160];
        std::snprintf(row, sizeof row, "%-6s %10d %10d %6s  %-19s  %-6s  %08X  %-9s  %s", MethodLabel(h.Method).c_str(),
                      h.ExpandedSize, h.CompressedSize, ratio.c_str(), DosDateText(h.DateTime).c_str(),
                      AttributeLetters(h.Attributes).c_str(), static_cast<unsigned>(h.Checksum),
                      LockLabel(h.Locked).c_str(), offset);
        // The name is added outside the fixed buffer, so snprintf cannot cut a long one off.
        PrintLine(stdout, row + ShownName(e.Name));
    }
    std::printf("%zu %s, %lld bytes, %lld stored, archive method %s\n", scan.Entries.size(),
                scan.Entries.size() == 1 ? "entry" : "entries", static_cast<long long>(scan.ExpandedTotal),
                static_cast<long long>(scan.CompressedTotal), Shown(scan.CompressID.view()).c_str());
    if (verbose) {
        std::size_t scrambled = 0, plain = 0;
        // The conditional picks the counter to raise. Locks 0, 1, 2 and 2 give two scrambled and
        // two plain, because lock 1 asks for a key but leaves the stored bytes as they are.
        for (const ScannedEntry& e : scan.Entries) (e.Header.Locked == 2 ? scrambled : plain) += 1;
        if (scrambled)
            std::printf("%zu scrambled (the key undoes it; it is no encryption), %zu readable as they are\n", scrambled,
                        plain);
    }
    std::fflush(stdout);
    return ReportCut(scan, in.Shown) ? status : 1;
}

}  // namespace stowix
