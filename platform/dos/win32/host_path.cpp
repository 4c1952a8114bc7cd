// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/dos_path.h"

namespace stowix {

// On Windows a DOS path is the host path: drive letters and separators stay
// as they are. Only the NUL that ends every host path cuts it.
std::string DosToHostPath(std::string_view dosPath) { return std::string(dosPath.substr(0, dosPath.find('\0'))); }

}  // namespace stowix
