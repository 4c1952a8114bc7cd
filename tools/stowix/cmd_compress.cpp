// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <cstdio>

#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/stream_coding_command.h"

namespace stowix {

namespace {
// Turns the arguments of compress into a StreamCodingJob and lets RunStreamCoding do the work.
// Usage is checked before the job runs, so a missing method or a third positional argument raises
// before anything is coded. The result is used just for the verbose report.
const char kUsage[] =
    "usage: stowix compress -m METHOD [--level N | -1 .. -9] [-k KEY] [--no-limit] [IN [OUT]]\n"
    "\n"
    "Codes one stream with a method (none, rle, lzh or lh5) as an archive entry\n"
    "is coded. IN and OUT default to standard input and output.\n"
    "\n"
    "  -m, --method METHOD  none (a copy), rle, lzh or lh5, or its number\n"
    "                       (0, 1, 2 or 4)\n"
    "  -1 .. -9, --level N  lh5's level: 1 fastest, 6 the default, 9 smallest\n"
    "  -k, --key KEY        scramble the coded bytes with this 32-bit key\n"
    "      --no-limit       allow the output to grow past the input; without it\n"
    "                       such an input fails with \"Could not compress data\"\n"
    "  -v, --verbose        report sizes and the byte sum on standard error\n"
    "  -q, --quiet          no progress bar\n";
}

int CmdCompress(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    // The bool says whether an option takes a value. The two helpers around the table add the
    // level and verbosity options.
    CommandLine cl(args, WithVerbosity(WithLevels({{"-m", "--method", true}, {"-k", "--key", true}, {"", "--no-limit", false}})));
    const Verbosity verbosity = VerbosityOf(cl);
    if (!cl.Value("-m")) throw UsageError("-m METHOD is required");
    if (cl.Positionals().size() > 2) throw UsageError("too many arguments");
    StreamCodingJob job;
    job.Mode = cpCompress;
    job.Method = ParseMethod(*cl.Value("-m"));
    // Needs the parsed method, so the level is settled after it.
    job.Level = LevelOf(cl, job.Method);
    if (auto k = cl.Value("-k")) job.Key = ParseLongint(*k, "-k");
    job.NoLimit = cl.Has("--no-limit");
    // A single positional is IN; whatever is not given keeps the job's default, so the output can
    // be left out but not the input alone.
    if (cl.Positionals().size() > 0) job.In = cl.Positionals()[0];
    if (cl.Positionals().size() > 1) job.Out = cl.Positionals()[1];
    job.Quiet = verbosity == Verbosity::Quiet;
    StreamCodingResult r = RunStreamCoding(job);
    // Reported on standard error because standard output may carry the coded bytes.
    if (verbosity == Verbosity::Verbose)
        std::fprintf(stderr, "stowix: %lld bytes in, byte sum %u\n", static_cast<long long>(r.BytesIn),
                     static_cast<unsigned>(r.Checksum));
    return 0;
}

}  // namespace stowix
