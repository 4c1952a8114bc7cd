// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/stub_location.h"

#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "tools/stowix/host.h"
#include "tools/stowix/tool_files.h"

namespace stowix {

// The install's stub folder relative to the folder stowix is installed in;
// the build derives it from the install directories.
#ifndef STOWIX_STUB_DIR_FROM_BIN
#define STOWIX_STUB_DIR_FROM_BIN "../libexec/stowix"
#endif

namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "/\\:";
#else
constexpr const char* kSeparators = "/";
#endif

// The folder of the running executable, or empty when it cannot be told.
std::filesystem::path ExecutableDir() {
    const std::string self = OwnProgramPath();
    if (self.empty()) return {};
    return FsPath(self).parent_path();
}

bool IsFile(const std::string& path) { return RegularFileSize(path).has_value(); }

}  // namespace

std::vector<std::string> StubPlaces(const std::string& name) {
    const std::filesystem::path dir = ExecutableDir();
    if (dir.empty()) return {};
    return {HostText(dir / FsPath(name)), HostText((dir / STOWIX_STUB_DIR_FROM_BIN / FsPath(name)).lexically_normal())};
}

std::string FindStub(const std::string& name) {
    const std::vector<std::string> places = StubPlaces(name);
    for (const auto& p : places)
        if (IsFile(p)) return p;
    if (places.empty())
        throw Exception("cannot tell where stowix is installed to find the stub program \"" + name +
                        "\"; give its path with --stub FILE");
    std::string looked;
    for (const auto& p : places) {
        if (!looked.empty()) looked += " or ";
        looked += p;
    }
    throw Exception("no stub program \"" + name + "\" at " + looked + "; give its path with --stub FILE");
}

std::string ResolveStubOption(const std::string& value) {
    if (value.empty() || value.find_first_of(kSeparators) != std::string::npos || IsFile(value)) return value;
    return FindStub(value);
}

}  // namespace stowix
