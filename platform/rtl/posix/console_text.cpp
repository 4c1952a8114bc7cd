// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/console_text.h"

namespace stowix {

// A terminal takes the bytes as they are.
struct ConsoleText::Relay {};

ConsoleText::ConsoleText() = default;

ConsoleText::~ConsoleText() = default;

void ConsoleText::Stop() {}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::string ProgramArgumentZero(int argc, char** argv) {
    return argc > 0 && argv[0] != nullptr ? std::string(argv[0]) : std::string();
}

}  // namespace stowix
