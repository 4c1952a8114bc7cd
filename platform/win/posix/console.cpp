// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/console.h"

namespace stowix {

TConsoleOutput::TConsoleOutput(std::string caption) : caption_(std::move(caption)) {}

TConsoleOutput::~TConsoleOutput() = default;

}  // namespace stowix
