// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// SIGINT, SIGTERM and SIGHUP as close requests. The handler only notes the
// signal; the backend wrapper below delivers it to the shown window the next
// time messages are processed, so the program ends through its ordinary
// clean-up, as after the close box.

#include <memory>

#include "platform/vcl/backend.h"

namespace stowix {

// Installs the handlers (without SA_RESTART, so that a wait for input
// returns). Call once, after the backend exists, so that ours win.
void InstallCloseSignals();

// Forwards every operation to the inner backend; a noted signal becomes a
// close request to the shown form.
std::unique_ptr<TBackend> WithCloseSignals(std::unique_ptr<TBackend> inner);

// The signal whose close request was delivered last; 0 when none was.
int DeliveredCloseSignal();

}  // namespace stowix
