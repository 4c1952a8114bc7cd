// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once

#include <string_view>

#include "platform/rtl/short_string.h"

namespace stowix {

// True when name is an existing directory: one trailing separator is
// dropped, a bare drive ("C:") searches its root, and the first entry a
// directory search finds must carry the directory attribute.
bool DirectoryExists(std::string_view name);

}  // namespace stowix
