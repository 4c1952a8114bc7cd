// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The program's environment block as the system hands it out: entries of the
// form NAME=value, each ended by a NUL, the block ended by an empty entry.
//
// The block is the process environment. A Windows environment always names a
// temporary directory, so when the process has neither TMP nor TEMP the block
// carries TEMP with the value of TMPDIR, or "/tmp" when that is unset too.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace stowix {

class TEnvironmentBlock {
public:
    // From "NAME=value" entries, in order; the TEMP rule above is applied.
    explicit TEnvironmentBlock(const std::vector<std::string>& entries);
    // The block of the running process.
    static TEnvironmentBlock OfProcess();

    // The first entry; step with lstrlen(entry) + 1. An empty entry ends it.
    const char* Data() const { return block_.data(); }
    // The entries in order, as "NAME=value".
    std::vector<std::string> Entries() const;

private:
    std::vector<char> block_;
};

// The block's first entry, as the system's GetDOSEnvironment gives it.
inline const char* GetDOSEnvironment(const TEnvironmentBlock& block) { return block.Data(); }

// entries with each NAME of `set` given its value: an entry of that exact
// name is replaced in place, a missing one added at the end.
std::vector<std::string> WithVariables(std::vector<std::string> entries,
                                       const std::vector<std::pair<std::string, std::string>>& set);

// The length of a NUL-terminated text.
std::size_t lstrlen(const char* s);

}  // namespace stowix
