// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The methods by the names the stowix tool gives them ("none", "rle", "lzh",
// "custom", "lh5"), for hosts that let their users choose one, and the
// levels of the methods that have them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stowix {

// The method number of a name (as the tool spells it, in any case); empty
// for a name no method has.
std::optional<uint8_t> MethodOfName(std::string_view name);
// The name of a method number; "#N" for a number no method has.
std::string MethodName(uint8_t method);

// The compression levels a method takes (TStowix::CompressionLevel): lh5
// takes 1 (fastest) to 9 (smallest), 6 by default; the other methods have
// none (empty), and ignore the setting.
struct MethodLevels {
    int Lowest = 0;
    int Highest = 0;
    int Default = 0;
};
std::optional<MethodLevels> LevelsOfMethod(uint8_t method);

}  // namespace stowix
