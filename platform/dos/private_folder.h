// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A folder of one's own inside a directory that others share, and the
// removal of a whole tree that never follows a link out of it.
//
// The folder gets a fresh random name, is created exclusively and only its
// owner may enter it (mode 0700), so nobody else can plant, replace or watch
// anything inside. Both take host paths.

#include <string>

namespace stowix {

// Makes the folder prefix + six random characters inside hostParent and
// returns its host path. Raises EInOutError naming the parent when it cannot
// be made.
std::string MakePrivateFolder(const std::string& hostParent, const std::string& prefix);

// Removes the folder and everything in it. A symbolic link inside is removed
// as the link itself; what it points to is never touched, nor is anything
// reached through a link. A folder inside that its owner made read-only is
// opened up first. False when something could not be removed (it stays).
bool RemoveFolderTree(const std::string& hostPath);

// Removes everything inside the folder the same way and keeps the folder.
bool RemoveFolderContents(const std::string& hostPath);

}  // namespace stowix
