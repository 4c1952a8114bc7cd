// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The stub's version marker reader (stowix info): any file gives a marker or
// none, never a crash or a read outside it. The reader is built into this
// target directly (the fuzz build has no tool).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "payload/stub_marker.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    if (const auto m = stowix::ReadStubMarker(image)) {
        // A marker has both of its parts, and they came from inside the file.
        if (m->Program.empty() || m->Version.empty() || m->Program.size() + m->Version.size() > size) std::abort();
    }
    return 0;
}
