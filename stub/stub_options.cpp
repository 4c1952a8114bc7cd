// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "stub/stub_options.h"

#include "stub/exit_status.h"

namespace stowix {

namespace {
// An option that takes a value: from "--name=VALUE" or the next word.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value,
               std::string& error) {
    const std::string& a = args[i];
    // Compares one character more than the name, so that the "=" has to match too. For
    // "--tmpdir=/x" the name has 8 characters, the first 9 are compared and the value starts at
    // index 9. "--tmpdir=" also comes this way, with an empty value.
    if (a.size() > name.size() && a.compare(0, name.size() + 1, name + "=") == 0) {
        value = a.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
        // Moves the caller's index as well, so that the loop in ParseStubOptions does not read the
        // value again as an option. The word is taken as it stands, even when it begins with a
        // dash.
        value = args[++i];
    } else {
        error = name + " needs a directory";
        return false;
    }
    // Catches an empty value from either form: "--target=" or an empty next word.
    if (value.empty()) error = name + " needs a directory";
    return value.size() > 0;
}

// Matches the bare name or the name with "=" behind it. A longer word such as "--targets" does not
// match and ends as an unknown option.
bool Is(const std::string& a, const std::string& name) {
    return a == name || (a.size() > name.size() && a.compare(0, name.size() + 1, name + "=") == 0);
}
}  // namespace

// Works in three steps: one pass over the words from left to right, then the check for options
// that exclude each other, then a second pass for the options that only show a text. An unknown
// word or a missing value returns at once from the first pass, with Error set and Options holding
// what was read up to there.
TParsedOptions ParseStubOptions(const std::vector<std::string>& args) {
    TParsedOptions r;
    TStubOptions& o = r.Options;
    int actions = 0;
    // The last action on the line stays in o.Action, while the count tells whether there were
    // several. A repeated one counts again: "--list --list" gives 2.
    auto action = [&](TStubAction a) {
        o.Action = a;
        ++actions;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // Copies from the word after "--" to the end; the list is empty when "--" is the last
            // word.
            o.SetupArguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (a == "--help" || a == "-h") action(TStubAction::Help);
        else if (a == "--version") action(TStubAction::Version);
        else if (a == "--licenses") action(TStubAction::Licenses);
        else if (a == "--yes" || a == "-y") o.Yes = true;
        else if (a == "--list") action(TStubAction::List);
        else if (a == "--check") action(TStubAction::Check);
        else if (a == "--info") action(TStubAction::Info);
        else if (a == "--keep") o.Keep = true;
        else if (a == "--quiet" || a == "-q") o.Quiet = true;
        else if (a == "--noexec") o.NoExec = true;
        else if (a == "--accept") o.Accept = true;
        else if (Is(a, "--target")) {
            if (!TakeValue(args, i, "--target", o.Target, r.Error)) return r;
        }
        else if (Is(a, "--extract")) {
            if (!TakeValue(args, i, "--extract", o.ExtractDir, r.Error)) return r;
            // Counted only once the directory has been read, so that Extract is never set without
            // an ExtractDir.
            action(TStubAction::Extract);
        } else if (Is(a, "--tmpdir")) {
            // The chain's order matters from here on: the test for a leading dash has to come
            // after every known option, or it would refuse them. An empty word has no first
            // character to test and ends as an unexpected argument.
            if (!TakeValue(args, i, "--tmpdir", o.TmpDir, r.Error)) return r;
        } else if (!a.empty() && a[0] == '-') {
            r.Error = "unknown option " + a + " (see --help)";
            return r;
        } else {
            r.Error = "unexpected argument " + a + " (arguments for the setup program go behind --)";
            return r;
        }
    }
    // o.Action is the last action given, so "--list --help" passes here, while "--help --list"
    // sets the error and the loop below clears it again. The tests form one chain, so only the
    // first conflict is reported.
    if (actions > 1 && o.Action != TStubAction::Help && o.Action != TStubAction::Version &&
        o.Action != TStubAction::Licenses)
        r.Error = "--list, --check, --info and --extract go one at a time";
    else if (!o.Target.empty() && o.NoExec)
        r.Error = "--target and --noexec go one at a time (--extract DIR writes the files and runs nothing)";
    else if (!o.Target.empty() && !o.TmpDir.empty())
        r.Error = "--target and --tmpdir go one at a time";
    // --help, then --version and --licenses, win over everything else on the line.
    for (const auto& a : args) {
        // Words behind "--" belong to the setup program: "-- --help" must not show the stub's own
        // help.
        if (a == "--") break;
        // Leaving the loop keeps a later --version or --licenses from replacing Help. An earlier
        // one is overwritten here. Between those two, the later one on the line stays.
        if (a == "--help" || a == "-h") {
            o.Action = TStubAction::Help;
            r.Error.clear();
            break;
        }
        if (a == "--version") o.Action = TStubAction::Version, r.Error.clear();
        if (a == "--licenses") o.Action = TStubAction::Licenses, r.Error.clear();
    }
    return r;
}

// Adjacent literals join before any + applies, so the text is a few pieces appended to a
// std::string. The status for a cancelled run comes from exit_status and follows that constant;
// the other statuses are written out in the text and have to be kept in step by hand.
std::string StubHelpText(const std::string& program) {
    return "Usage: " + program + " [OPTION]... [-- ARG...]\n"
           "A setup program with its files: without options it shows its dialog; OK\n"
           "unpacks the files into a private temporary folder and starts the setup\n"
           "program there, which gets ARG... as its arguments.\n"
           "\n"
           "  -y, --yes         install without the dialog, as though OK were pressed;\n"
           "                    messages go to standard error\n"
           "      --list        list the files inside; run nothing\n"
           "      --info        show what the file carries (layout, sizes, entries, the\n"
           "                    setup program, the seal), as 'stowix info' does; run nothing\n"
           "      --check       verify the whole file and every file inside; run nothing\n"
           "      --extract DIR write the files and the data file (zdata1.dsk) into DIR,\n"
           "                    which must be new or empty; run nothing\n"
           "      --keep        keep the temporary folder after the setup program ends,\n"
           "                    and print its path\n"
           "      --tmpdir DIR  make the temporary folder in DIR instead of TMP or TEMP\n"
           "  -q, --quiet       with --yes: no progress, only errors\n"
           "      --noexec      unpack into the temporary folder, run nothing, keep the\n"
           "                    folder and print its path\n"
           "      --target DIR  unpack into DIR (new or empty, made 0700) instead of a\n"
           "                    temporary folder, start the setup program there, and\n"
           "                    keep DIR\n"
           "      --accept      accept the licence the installer carries without showing\n"
           "                    it; --yes and --extract need it when there is one\n"
           "      --help        show this help\n"
           "      --version     show the version\n"
           "      --licenses    show the licence and the notices of the parts inside\n"
           "  -- ARG...         pass ARG... to the setup program unchanged\n"
           "\n"
           "Exit status: the setup program's own once it has run; 1 after an error\n"
           "(a damaged file, no room, the setup program cannot start); 2 for a wrong\n"
           "option (also --yes or --extract without --accept when there is a licence);\n"
           "" + std::to_string(exit_status::Cancelled) +
           " when cancelled, when standard input ended before an\n"
           "answer, or when the licence was declined; 128 + the signal's number when\n"
           "a signal ended it before the start.\n"
           "\n"
           "An installer that carries a licence shows it first, with Accept and\n"
           "Decline; --list, --check and --info show the files without it.\n";
}

}  // namespace stowix
