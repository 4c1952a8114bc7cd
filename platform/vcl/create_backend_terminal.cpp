// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/create_backend.h"
#include "platform/vcl/terminal_backend.h"

namespace stowix {

std::unique_ptr<TBackend> CreateBackend() { return CreateTerminalBackend(); }

}  // namespace stowix
