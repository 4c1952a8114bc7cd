// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Where the program's printed output goes. A Windows GUI program starts
// without a console: when the program that started it has one, standard
// output and error go there (AttachConsole); when they were redirected they
// stay as they are; otherwise what the program prints is collected and
// shown in a message box with the given caption when the object goes.
// Output that reaches a console is written as characters (ConsoleText). On
// other systems the output is already where it belongs.

#include <memory>
#include <string>

#include "platform/rtl/console_text.h"

namespace stowix {

class TConsoleOutput {
public:
    explicit TConsoleOutput(std::string caption);
    ~TConsoleOutput();
    TConsoleOutput(const TConsoleOutput&) = delete;
    TConsoleOutput& operator=(const TConsoleOutput&) = delete;

private:
    std::string caption_;
    std::string collected_;  // the file that collects the output, if any
    std::unique_ptr<ConsoleText> console_;
};

}  // namespace stowix
