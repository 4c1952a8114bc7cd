// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The signals that ask a program to close, caught: SIGINT, SIGTERM and
// SIGHUP on POSIX (without SA_RESTART, so that a wait for input returns),
// SIGINT and SIGTERM on Windows, whose console's Ctrl-C and Ctrl-Break
// arrive as SIGINT. SIGPIPE is ignored on POSIX: a write to a closed pipe
// fails instead of ending the program; a program started through
// TProcessTable gets the default again.

namespace stowix {

// note runs in the signal handler with the signal's number: it may only
// store it.
void CatchCloseSignals(void (*note)(int));

}  // namespace stowix
