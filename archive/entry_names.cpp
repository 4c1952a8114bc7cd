// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/entry_names.h"

#include <optional>

#include "platform/rtl/utf8.h"

namespace stowix {

ShortString EntryHostName(const ShortString& stored) {
    // A name that fits as stored can outgrow 255 bytes here: 128 Windows-1252 bytes of 0xE9 become
    // 256 in UTF-8.
    const std::optional<ShortString> name = ShortString::Whole(StoredNameText(stored.view()));
    if (!name) throw EUnsafeEntryName(stored, "its name is longer than 255 bytes once it is brought to UTF-8");
    return *name;
}

bool IsUnsafeEntryName(std::string_view name) {
    name = name.substr(0, name.find('\0'));
    if (name.empty()) return false;
    if (name[0] == '\\' || name[0] == '/') return true;
    if (name.size() >= 2 && name[1] == ':') return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        // Only a whole part counts: "a\..\b" splits into "a", ".." and "b" and is refused, while
        // "a..b" is one part and passes.
        if (name.substr(start, end - start) == "..") return true;
        // After the last part this steps past size(), which ends the loop.
        start = end + 1;
    }
    return false;
}

}  // namespace stowix
