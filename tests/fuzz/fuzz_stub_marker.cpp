// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The stub's version marker reader (stowix info) and the manifest's
// execution level (info, pack --elevate): any file gives a marker or none,
// a level or none, never a crash or a read or write outside it. The readers
// are built into this target directly (the fuzz build has no tool).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "payload/pe_manifest.cpp"
#include "payload/pe_resources.cpp"
#include "payload/stub_marker.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    if (const auto m = stowix::ReadStubMarker(image)) {
        // A marker has both of its parts, and they came from inside the file.
        if (m->Program.empty() || m->Version.empty() || m->Program.size() + m->Version.size() > size) std::abort();
    }
    if (const auto level = stowix::payload::ReadExecutionLevel(image)) {
        if (level->ValueAt + level->Room > size || level->Level.size() >= level->Room) std::abort();
    }
    // A rewrite keeps the length, and reads back as the level written.
    std::vector<uint8_t> copy(data, data + size);
    if (stowix::payload::WriteExecutionLevel(copy, stowix::payload::kLevelRequireAdministrator)) {
        const auto now = stowix::payload::ReadExecutionLevel(
            std::string_view(reinterpret_cast<const char*>(copy.data()), copy.size()));
        if (copy.size() != size || !now || now->Level != stowix::payload::kLevelRequireAdministrator) std::abort();
    }
    return 0;
}
