// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What each program knows of its release: its name, the version, the commit
// it was built from and the notices it prints with --licenses. Each program
// gets its own definitions from a source the build writes for it
// (cmake/release.cmake), so a library that includes this header leaves the
// values to the program that links it.

#include <string>

namespace stowix::release {
extern const char kProgram[];  // "presetup", "presetup.exe", "stowix"
extern const char kVersion[];  // the project's version, "1.1.0"
extern const char kCommit[];   // the commit (git describe); empty when the build did not know it
extern const char kNotices[];  // the licence and the third-party notices, UTF-8

// "1.1.0", or "1.1.0 (commit 0123456789ab)" when the commit is known.
inline std::string VersionText() {
    std::string text = kVersion;
    if (kCommit[0] != '\0') {
        text += " (commit ";
        text += kCommit;
        text += ')';
    }
    return text;
}
}  // namespace stowix::release
