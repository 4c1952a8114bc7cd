// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/environment.h"

namespace stowix {

// The parts of the environment block that are the same on every host.

std::vector<std::string> TEnvironmentBlock::Entries() const {
    std::vector<std::string> out;
    for (const char* e = Data(); *e != '\0'; e += lstrlen(e) + 1) out.emplace_back(e);
    return out;
}

std::vector<std::string> WithVariables(std::vector<std::string> entries,
                                       const std::vector<std::pair<std::string, std::string>>& set) {
    for (const auto& [name, value] : set) {
        bool found = false;
        for (auto& e : entries)
            if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=') {
                e = name + "=" + value;
                found = true;
            }
        if (!found) entries.push_back(name + "=" + value);
    }
    return entries;
}

}  // namespace stowix
