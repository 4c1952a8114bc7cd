// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The removal of a folder's contents by its descriptor, shared by the
// private folder and the held folder.

namespace stowix {

// Empties the directory open at fd (which stays open and owned by the
// caller). Every step names an entry relative to its directory's
// descriptor and never follows a link: a folder is entered with O_NOFOLLOW
// | O_DIRECTORY, anything else is unlinked as it is. depth: how deep below
// the first folder this one lies. False when something stayed.
bool RemoveContentsAt(int fd, int depth = 0);

}  // namespace stowix
