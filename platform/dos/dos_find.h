// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The first directory entry that matches a DOS path. The last part of the
// path may hold the wildcards "*" and "?"; as in DOS, "*.*" matches every
// name, also one without a dot, and letters match without regard to case.
// A directory matches only when the attribute mask asks for faDirectory.
// Entries are searched in name order, so "." comes first in any directory.

#include <cstdint>
#include <optional>

#include <string_view>

#include "platform/rtl/short_string.h"

namespace stowix {

struct TSearchRec {
    ShortString Name;   // the entry's name, without its directory
    uint16_t Attr = 0;  // faDirectory / faArchive, plus faReadOnly
    int64_t Size = 0;
    int32_t Time = 0;   // packed DOS date and time of the last change
};

std::optional<TSearchRec> DosFindFirst(std::string_view path, uint16_t attributeMask);

// DOS name matching of one name against a pattern with "*" and "?".
bool DosNameMatches(std::string_view pattern, std::string_view name);

}  // namespace stowix
