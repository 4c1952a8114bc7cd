// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The execution level in a Windows program's application manifest (the
// resource of type 24): the level attribute of requestedExecutionLevel,
// "asInvoker", "highestAvailable" or "requireAdministrator". Windows asks
// for an administrator before a program that requires one starts.
//
// The stubs' manifests keep room for the longest level: blanks behind the
// value's closing quote, which XML ignores between attributes. `stowix pack
// --elevate` writes the new level there, in place: the value, its quote, and
// blanks up to where the next attribute (or the element's end) stood, so
// that no byte of the image moves and the resource keeps its size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stowix {

namespace payload {

constexpr std::string_view kLevelAsInvoker = "asInvoker";
constexpr std::string_view kLevelRequireAdministrator = "requireAdministrator";

struct ExecutionLevel {
    std::string Level;
    uint64_t ValueAt = 0;  // file offset of the value's first byte
    // The bytes a value may fill from ValueAt: the value, its closing quote
    // and the blanks behind it (one of them stays when an attribute follows).
    uint64_t Room = 0;
};

// The level of the image's manifest; nothing when it has no manifest or the
// manifest names no level. Nothing is read out of bounds.
std::optional<ExecutionLevel> ReadExecutionLevel(std::string_view image);

// The line `stowix info` and the stub's --info show: "level:       LEVEL"
// and what it means.
std::string LevelLine(const ExecutionLevel& level);

// Writes `level` over the image's level in place. False, with the image
// unchanged, when there is no level to rewrite or no room for the new one.
bool WriteExecutionLevel(std::vector<uint8_t>& image, std::string_view level);

}  // namespace payload

}  // namespace stowix
