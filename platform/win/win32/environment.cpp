// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/environment.h"

#include <cstring>

#include "platform/rtl/win32/wide_text.h"
#include "platform/win/win32/system_calls.h"

namespace stowix {

namespace {
bool HasName(const std::string& entry, const char* name) {
    const std::size_t n = std::strlen(name);
    if (entry.size() <= n || entry[n] != '=') return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = entry[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != name[i]) return false;
    }
    return true;
}
}  // namespace

// Windows names are not case-sensitive; a block without TMP or TEMP (a
// program started with an emptied environment) gets TEMP with the system's
// temporary directory.
TEnvironmentBlock::TEnvironmentBlock(const std::vector<std::string>& entries) {
    bool hasTemp = false;
    for (const auto& e : entries) {
        if (e.empty()) continue;
        if (HasName(e, "TMP") || HasName(e, "TEMP")) hasTemp = true;
        block_.insert(block_.end(), e.begin(), e.end());
        block_.push_back('\0');
    }
    if (!hasTemp) {
        const std::string added = "TEMP=" + Utf8FromWide(win32::TempPath());
        block_.insert(block_.end(), added.begin(), added.end());
        block_.push_back('\0');
    }
    block_.push_back('\0');
}

TEnvironmentBlock TEnvironmentBlock::OfProcess() {
    std::vector<std::string> entries;
    for (const auto& e : win32::EnvironmentEntries()) entries.push_back(Utf8FromWide(e));
    return TEnvironmentBlock(entries);
}

std::size_t lstrlen(const char* s) { return std::strlen(s); }

}  // namespace stowix
