// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The version marker of a stub image, read without running it. Stubs from
// 1.1.0 on carry one: on ELF a note of owner "stowix" and type 1 whose text
// is "PROGRAM VERSION" ("presetup-tty 1.1.0"); on PE the VERSIONINFO
// resource, whose OriginalFilename and ProductVersion give the same two.
// Stubs built before carry none.

#include <optional>
#include <string>
#include <string_view>

namespace stowix {

struct StubMarker {
    std::string Program;  // "presetup", "presetup-tty", "presetup.exe", "presetup-con.exe"
    std::string Version;  // "1.1.0"
};

// The marker of the program image `image` (the bytes in front of the
// payload), or nothing when it has none or is not an image this reads.
// Malformed headers are treated as no marker; nothing is read out of bounds.
std::optional<StubMarker> ReadStubMarker(std::string_view image);

}  // namespace stowix
