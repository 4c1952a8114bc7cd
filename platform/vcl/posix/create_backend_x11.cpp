// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/create_backend.h"
#include "platform/vcl/posix/x11_backend.h"
#include "platform/vcl/terminal_backend.h"

namespace stowix {

std::unique_ptr<TBackend> CreateBackend() {
    if (auto x11 = CreateX11Backend()) return x11;
    return CreateTerminalBackend();
}

}  // namespace stowix
