// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/dos_path.h"

namespace stowix {

namespace {
// Turns a DOS path into a POSIX one: backslashes become slashes, a drive prefix becomes the root,
// and everything from the first NUL on is dropped.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

bool HostAltersName(std::string_view) { return false; }

std::string DosToHostPath(std::string_view dosPath) {
    std::string_view p = dosPath.substr(0, dosPath.find('\0'));
    std::string host;
    host.reserve(p.size() + 1);
    // The drive letter is lost: "C:\A\B" and "D:A/B" both give "/A/B".
    if (p.size() >= 2 && p[1] == ':' && IsAsciiLetter(p[0])) {
        host.push_back('/');
        p.remove_prefix(2);
        while (!p.empty() && IsSeparator(p.front())) p.remove_prefix(1);
    }
    for (char c : p) host.push_back(IsSeparator(c) ? '/' : c);
    return host;
}

}  // namespace stowix
