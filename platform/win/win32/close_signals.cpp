// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/close_signals.h"

#include <csignal>
#include <initializer_list>

namespace stowix {

void CatchCloseSignals(void (*note)(int)) {
    for (int sig : {SIGINT, SIGTERM}) std::signal(sig, note);
}

}  // namespace stowix
