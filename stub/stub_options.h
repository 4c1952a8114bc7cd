// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The stub's command line. Without options it shows its dialog; the options
// run it unattended, pass arguments to the setup program, or look at the
// payload without running anything.

#include <string>
#include <vector>

namespace stowix {

enum class TStubAction { Run, Help, Version, Licenses, List, Check, Extract, Info };

struct TStubOptions {
    TStubAction Action = TStubAction::Run;
    bool Yes = false;                         // --yes, -y
    bool Keep = false;                        // --keep
    bool Quiet = false;                       // --quiet, -q: with --yes, only errors
    bool NoExec = false;                      // --noexec: expand, run nothing, keep the folder
    bool Accept = false;                      // --accept: the licence is accepted without asking
    std::string Target;                       // --target DIR: expand into DIR and run there
    std::string TmpDir;                       // --tmpdir DIR
    std::string ExtractDir;                   // --extract DIR
    std::vector<std::string> SetupArguments;  // everything behind "--"
};

struct TParsedOptions {
    TStubOptions Options;
    std::string Error;  // one line for standard error; empty when the line is good
};

// args without the program's own name. "--" ends the options; every word
// after it goes to the setup program unchanged. Values may follow their
// option as the next word or behind "=" (--tmpdir=DIR).
TParsedOptions ParseStubOptions(const std::vector<std::string>& args);

// The text of --help for a program called `program`.
std::string StubHelpText(const std::string& program);

}  // namespace stowix
