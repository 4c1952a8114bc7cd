// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// stowix: create, list, test and extract archives, code single streams and
// pack setup stubs.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/console_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/release_info.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"

namespace stowix {

namespace {

// Dispatches the command line to one function. main takes the first argument as the command,
// answers requests for help, version and licences itself, and otherwise looks the command up in
// kCommands and calls that row's run with the remaining arguments. The usage text is printed from
// the same table, so a new row is both callable and listed. The exit status is 2 for a wrong
// command line, 1 for another standard exception out of a command, and otherwise what the command
// returned.
struct Command {
    const char* name;
    // Null for a command that has no letter; main tests for that before it compares.
    const char* letter;  // lha's one-letter command
    int (*run)(const Args&);
    const char* syntax;
    const char* summary;
};

constexpr Command kCommands[] = {
    {"create", "c", CmdCreate,
     "create [-m none|rle|lzh|lh5] [-k KEY] [-C DIR] [-j N] [--exclude PATTERN]... [-T FILE] [--dereference] "
     "ARCHIVE PATH...", "make an archive"},
    {"list", "l", CmdList, "list ARCHIVE [NAME...]", "show the entries"},
    {"test", "t", CmdTest, "test [-k KEY] ARCHIVE [NAME...]", "expand and check every entry"},
    {"extract", "x", CmdExtract,
     "extract [-C DIR] [-k KEY] [-O] [--keep-old-files] [--exclude PATTERN]... [-T FILE] [--strip-components N] "
     "ARCHIVE [NAME...]",
     "write the entries to files"},
    {"compress", nullptr, CmdCompress, "compress -m METHOD [-k KEY] [--no-limit] [IN [OUT]]", "code one stream"},
    {"expand", nullptr, CmdExpand, "expand -m METHOD -s SIZE [-k KEY] [--scrambled] [IN [OUT]]", "decode one stream"},
    {"pack", nullptr, CmdPack,
     "pack -o OUT --archive FILE --data FILE [--stub FILE] [--config FILE] [--text K=VALUE]... [--license FILE] [--force]",
     "make a setup stub"},
    {"info", nullptr, CmdInfo, "info STUB", "show a setup stub's payload"},
};

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: stowix COMMAND [OPTIONS]\n\ncommands:\n");
    for (const auto& c : kCommands) std::fprintf(to, "  stowix %s\n      %s\n", c.syntax, c.summary);
    std::fprintf(to, "\nlha's letters c, l, t and x stand for create, list, test and extract.\n"
                     "Every command takes -v (say more) and -q (only errors); ARCHIVE \"-\" is\n"
                     "standard input, or standard output for create.\n"
                     "'stowix COMMAND --help' describes one command; 'stowix --version' names this one;\n"
                     "'stowix --licenses' shows its licence and the notices of the parts inside.\n");
}

}  // namespace

// Looks no further than "--", so in "-- -h" the "-h" stays an ordinary name. The usage goes to
// standard output because it was asked for.
bool WantsHelp(const Args& args, const char* usage) {
    for (const auto& a : args) {
        if (a == "--") break;
        if (a == "-h" || a == "--help") {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

}  // namespace stowix

using namespace stowix;

int main(int argc, char** argv) {
    // Output to a console as characters; the arguments as typed, in UTF-8
    // (on Windows from the wide command line).
    const ConsoleText console;
    const std::vector<std::string> given = ProgramArguments(argc, argv);
    if (given.empty()) {
        // A missing command is an error, so the usage goes to standard error with status 2; "help"
        // prints the same text to standard output with status 0.
        PrintUsage(stderr);
        return 2;
    }
    std::string name = given[0];
    if (name == "-h" || name == "--help" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (name == "--version" || name == "-V") {
        std::printf("stowix %s\n", stowix::release::VersionText().c_str());
        return 0;
    }
    if (name == "--licenses") {
        std::fputs(stowix::release::kNotices, stdout);
        return 0;
    }
    // given is not empty here, so begin() + 1 is valid; "list" alone leaves args empty.
    Args args(given.begin() + 1, given.end());
    for (const auto& c : kCommands) {
        // The null test has to come first: comparing a std::string with a null pointer is
        // undefined.
        if (name != c.name && !(c.letter && name == c.letter)) continue;
        // Handlers are tried in order, so std::exception stays last; placed earlier it would also
        // take std::bad_alloc.
        try {
            return c.run(args);
        } catch (const UsageError& e) {
            // Names the command by its full name even when its letter was typed: "x" is reported
            // as "extract".
            std::fprintf(stderr, "stowix: %s: %s (see 'stowix %s --help')\n", c.name, e.what(), c.name);
            return 2;
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "stowix: out of memory\n");
            return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "stowix: %s\n", e.what());
            return 1;
        }
    }
    // Reached only when no row matched, since a matching row returns from the try or from a
    // handler.
    std::fprintf(stderr, "stowix: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return 2;
}
