// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <cstdio>

#include "archive/methods.h"

#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/stream_coding_command.h"

namespace stowix {

namespace {
// Turns a command line into a StreamCodingJob for decoding one bare stream, then hands it to
// RunStreamCoding. The option checks all come before that call and leave by exception, so a
// rejected command line never starts the job.
const char kUsage[] =
    "usage: stowix expand -m METHOD -s SIZE [-k KEY] [--scrambled] [IN [OUT]]\n"
    "\n"
    "Decodes one stream coded with a method (none, rle, lzh or lh5) as an archive\n"
    "entry is expanded. IN and OUT default to standard input and output.\n"
    "\n"
    "  -m, --method METHOD  none (a copy), rle, lzh or lh5, or its number\n"
    "                       (0, 1, 2 or 4)\n"
    "  -s, --size SIZE      the expanded size (the LZ methods stop there)\n"
    "  -k, --key KEY        the 32-bit key of scrambled data\n"
    "      --scrambled      the coded bytes are scrambled with the key\n"
    "  -v, --verbose        print the byte sum of the expanded data on standard error\n"
    "  -q, --quiet          no progress bar\n";
}

int CmdExpand(const Args& args) {
    // Help is answered before the options are parsed, so asking for it without -m is no error.
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, WithVerbosity({{"-m", "--method", true}, {"-s", "--size", true}, {"-k", "--key", true},
                          {"", "--scrambled", false}}));
    const Verbosity verbosity = VerbosityOf(cl);
    if (!cl.Value("-m")) throw UsageError("-m METHOD is required");
    StreamCodingJob job;
    job.Mode = cpExpand;
    job.Method = ParseMethod(*cl.Value("-m"));
    // The method has to be parsed first, as it is the index into Methods. A method without
    // ExpandsToSize may omit -s, and DestSize then keeps the job's default.
    if (!cl.Value("-s") && Methods[job.Method].ExpandsToSize) throw UsageError("-s SIZE is required for this method");
    if (auto s = cl.Value("-s")) job.DestSize = ParseSize(*s, "-s");
    if (auto k = cl.Value("-k")) job.Key = ParseLongint(*k, "-k");
    job.Scramble = cl.Has("--scrambled");
    // An explicit "-k 0" is refused here too; without --scrambled a zero key passes.
    if (job.Scramble && job.Key == 0) throw UsageError("--scrambled needs a non-zero key (-k KEY)");
    if (cl.Positionals().size() > 2) throw UsageError("too many arguments");
    // With one argument only In is set, and Out keeps its default.
    if (cl.Positionals().size() > 0) job.In = cl.Positionals()[0];
    if (cl.Positionals().size() > 1) job.Out = cl.Positionals()[1];
    job.Quiet = verbosity == Verbosity::Quiet;
    StreamCodingResult r = RunStreamCoding(job);
    // Standard error keeps the sum out of expanded data going to standard output. A sum of 255
    // prints as "255 (0x000000FF)".
    if (verbosity == Verbosity::Verbose)
        std::fprintf(stderr, "stowix: byte sum %u (0x%08X)\n", static_cast<unsigned>(r.Checksum),
                     static_cast<unsigned>(r.Checksum));
    return 0;
}

}  // namespace stowix
