// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/stowix.h"

namespace stowix {

void TStowix::SetTargetPath(const ShortString& Value) {
    targetPath_ = Value;
    if (!Value.empty() && Value.back() != '\\') targetPath_ += '\\';
}

}  // namespace stowix
