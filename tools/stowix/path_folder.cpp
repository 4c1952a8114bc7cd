// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/path_folder.h"

namespace stowix {

std::string FolderOfPath(std::string_view path, PathStyle style) {
    const bool windows = style == PathStyle::Windows;
    const bool letter = !path.empty() && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    // The drive prefix stays with the folder: without it "C:name" would be
    // looked for in the current folder of the current drive.
    const std::size_t drive = windows && letter && path.size() >= 2 && path[1] == ':' ? 2 : 0;
    const std::size_t last = path.find_last_of(windows ? std::string_view("\\/") : std::string_view("/"));
    if (last == std::string_view::npos || last < drive) return drive > 0 ? std::string(path.substr(0, drive)) + "." : ".";
    // The separator right after the root (or the drive) is the root itself.
    if (last == drive) return std::string(path.substr(0, last + 1));
    return std::string(path.substr(0, last));
}

}  // namespace stowix
