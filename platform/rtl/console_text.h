// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What a program prints is UTF-8. Pipes and files get those bytes as they
// are; a Windows console gets characters: while a ConsoleText lives, the C
// library's standard output and error, where they are a console, are
// written with WriteConsoleW, so that every character shows whatever code
// page the console runs with. Both streams pass through one relay, in the
// order they were written. On other systems it does nothing.
//
// Program arguments are UTF-8 too: ProgramArguments gives them from the
// wide command line on Windows (the C library's argv is in the ANSI code
// page, where a best-fit mapping turns characters it lacks into others),
// argv itself elsewhere.

#include <memory>
#include <string>
#include <vector>

namespace stowix {

class ConsoleText {
public:
    ConsoleText();
    ~ConsoleText();
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

    // Sends what the C library has buffered to the console and stops the
    // relay; the streams write to the console directly again.
    void Stop();

    struct Relay;

private:
    std::unique_ptr<Relay> relay_;
};

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// The program's name as it was started (argv[0]), or empty.
std::string ProgramArgumentZero(int argc, char** argv);

}  // namespace stowix
