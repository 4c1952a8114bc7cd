// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The temporary directory: TMP wins over TEMP when both name an existing
// directory, "c:\temp" when neither does. Entries are matched as the system
// always has: a case-blind substring test on the whole entry, so MYTMP=
// counts as TMP= and "TMP = x" gives " x". The value is a path of any
// length, taken whole.

#include <string>

namespace stowix {

class TEnvironmentBlock;

std::string FindTempDir(const TEnvironmentBlock& environment);

// For a cause line: "; TMP names X, which is no folder" (and the same for
// TEMP) for each of them that is set and names no existing directory;
// empty when neither does.
std::string MissingTempNote(const TEnvironmentBlock& environment);

}  // namespace stowix
