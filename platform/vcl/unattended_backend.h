// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The dialog for a run that nobody attends: no window and no keys. The
// default button is pressed as soon as the form shows; a message box becomes
// one line on the report descriptor ("PROGRAM: CAPTION: TEXT") and answers
// with its default button. While the report descriptor is a terminal the
// title, the message and the progress strip show there on one line, redrawn
// in place; otherwise nothing but the message boxes is written. Nothing is
// ever read (Quiet: only the message boxes are written), so the standard input stays for the programs the run starts.

#include <memory>
#include <string>

#include "platform/vcl/backend.h"

namespace stowix {

struct TUnattendedOptions {
    int ReportFd = 2;
    std::string Program = "presetup";  // in front of every message box line
    bool Quiet = false;                // no progress line, also on a terminal: only the message boxes
};

std::unique_ptr<TBackend> CreateUnattendedBackend(TUnattendedOptions options = {});

}  // namespace stowix
