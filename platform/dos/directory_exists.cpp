// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/directory_exists.h"

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"

namespace stowix {

// Answers by a directory search: "C:\" loses its separator and becomes "C:\*.*", because a bare
// drive has no last name to match. The mask admits plain files too, so the attribute decides.
bool DirectoryExists(std::string_view given) {
    std::string name(given);
    if (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    if (name.empty()) return false;
    if (name.size() == 2 && name[1] == ':') name += "\\*.*";
    auto found = DosFindFirst(name, faDirectory | faReadOnly | faHidden | faSysFile | faArchive);
    return found && (found->Attr & faDirectory) != 0;
}

}  // namespace stowix
