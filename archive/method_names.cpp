// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/method_names.h"

#include "archive/methods.h"
#include "platform/rtl/short_string.h"

namespace stowix {

std::optional<uint8_t> MethodOfName(std::string_view name) {
    for (const MethodInfo& m : Methods)
        if (SameTextAscii(name, m.ToolName)) return m.Number;
    return std::nullopt;
}

std::string MethodName(uint8_t method) {
    if (const MethodInfo* m = FindMethod(method)) return m->ToolName;
    // (Built by insert: "#" + a temporary trips a false alarm of g++ 12's
    // -Wrestrict.)
    std::string unknown = std::to_string(method);
    unknown.insert(unknown.begin(), '#');
    return unknown;
}

std::optional<MethodLevels> LevelsOfMethod(uint8_t method) {
    if (method == MethodLH5) return MethodLevels{LH5MinLevel, LH5MaxLevel, LH5DefaultLevel};
    return std::nullopt;
}

}  // namespace stowix
