// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/environment.h"

#include <cstring>

// Copies the entries into one buffer, so a block does not follow later changes to environ. The
// constructor settles TEMP and writes the final NUL, at which Entries stops.
extern char** environ;

namespace stowix {


namespace {
bool HasName(const std::string& entry, const char* name) {
    const std::size_t n = std::strlen(name);
    // The '=' test keeps TMP from matching TMPDIR=/x, where entry[3] is 'D'.
    return entry.size() > n && entry.compare(0, n, name) == 0 && entry[n] == '=';
}
}  // namespace

TEnvironmentBlock::TEnvironmentBlock(const std::vector<std::string>& entries) {
    bool hasTemp = false;
    std::string tmpdir;
    for (const auto& e : entries) {
        // An entry without a name would read as the block's end.
        if (e.empty()) continue;
        if (HasName(e, "TMP") || HasName(e, "TEMP")) hasTemp = true;
        // Skips the 7 characters of TMPDIR=; the last such entry wins, and an empty value leads to
        // /tmp.
        if (HasName(e, "TMPDIR")) tmpdir = e.substr(7);
        block_.insert(block_.end(), e.begin(), e.end());
        block_.push_back('\0');
    }
    if (!hasTemp) {
        const std::string added = "TEMP=" + (tmpdir.empty() ? std::string("/tmp") : tmpdir);
        block_.insert(block_.end(), added.begin(), added.end());
        block_.push_back('\0');
    }
    // An empty list thus gives TEMP=/tmp and two NULs.
    block_.push_back('\0');
}

TEnvironmentBlock TEnvironmentBlock::OfProcess() {
    std::vector<std::string> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
    return TEnvironmentBlock(entries);
}

std::size_t lstrlen(const char* s) { return std::strlen(s); }

}  // namespace stowix
