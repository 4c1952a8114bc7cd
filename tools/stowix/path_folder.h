// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The folder a file's path names it in, by the rules of a host's paths: the
// tool makes its scratch files there, beside the file they become, so that
// the last step is a rename within one folder.

#include <string>
#include <string_view>

namespace stowix {

// POSIX: "/" separates, "\" is a character of the name. Windows: "\" and "/"
// separate, and "X:" begins a path on drive X, relative to that drive's
// current folder unless a separator follows.
enum class PathStyle { Posix, Windows };

// "dir/name" gives "dir", "/name" gives "/", "name" gives "."; on Windows
// also "C:\name" gives "C:\" and "C:name" gives "C:." (the current folder of
// drive C, which need not be the current folder).
std::string FolderOfPath(std::string_view path, PathStyle style);

}  // namespace stowix
