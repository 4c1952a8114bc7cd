// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The dialog in a terminal. Output: the title, the message, the progress
// strip as a text bar and the buttons as text ("<O_k>" is the default
// button, "_" before the mnemonic letter, a disabled button in
// parentheses); message boxes as text with their buttons. On a terminal the
// dialog is redrawn in place; into a pipe or file every change is one new
// line. Input: keys from the input descriptor, Enter = the default button,
// a mnemonic letter = its button, Ctrl-C / Ctrl-D = the close box. When the
// input ends (end of file) the close box is delivered once the program waits
// for input (the idle loop or a message box), not while it is busy.
// Raw keys (no line editing, no echo) only when the input is a terminal; its
// settings are restored on every way out, including SIGTERM/SIGHUP/SIGINT.

#include <memory>

#include "platform/vcl/backend.h"

namespace stowix {

struct TTerminalOptions {
    int InputFd = 0;
    int OutputFd = 1;
};

std::unique_ptr<TBackend> CreateTerminalBackend(TTerminalOptions options = {});

}  // namespace stowix
