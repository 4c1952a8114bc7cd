// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The resources of a Windows program image held in memory, as far as the
// stub marker and the manifest need them: the first resource of a type
// (its first name, its first language), found through the resource
// directory (data directory entry 2) and the section table. Malformed
// headers give nothing; nothing is read out of bounds.

#include <cstdint>
#include <optional>
#include <string_view>

namespace stowix {

namespace payload {

constexpr uint32_t kPeResourceVersion = 16;   // RT_VERSION: VERSIONINFO
constexpr uint32_t kPeResourceManifest = 24;  // RT_MANIFEST: the application manifest

// Where a resource's bytes lie in the image file.
struct PeResourceSpan {
    uint64_t At = 0;
    uint64_t Size = 0;
};

std::optional<PeResourceSpan> FindPeResource(std::string_view image, uint32_t type);

// The PE's Subsystem field (2 a GUI program, 3 a console program), or
// nothing for an image that is no PE.
std::optional<uint16_t> PeSubsystem(std::string_view image);

}  // namespace payload

}  // namespace stowix
