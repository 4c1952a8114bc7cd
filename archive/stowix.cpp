// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/stowix.h"

namespace stowix {

void TStowix::SetTargetPath(std::string_view Value) {
    targetPath_ = std::string(Value);
    if (!Value.empty() && Value.back() != '\\') targetPath_ += '\\';
}

}  // namespace stowix
