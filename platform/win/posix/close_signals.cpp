// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/close_signals.h"

#include <signal.h>

#include <initializer_list>

namespace stowix {

// Installs note for the three closing signals and ignores SIGPIPE, for the whole process.
void CatchCloseSignals(void (*note)(int)) {
    struct sigaction sa {};
    sa.sa_handler = note;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    // Unlike a handler, an ignored signal stays ignored across execve, so TProcessTable::Start
    // resets it in the child.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace stowix
