// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/dos_path.h"

namespace stowix {

// On Windows a DOS path is the host path: drive letters and separators stay
// as they are. Only the NUL that ends every host path cuts it.
std::string DosToHostPath(std::string_view dosPath) { return std::string(dosPath.substr(0, dosPath.find('\0'))); }

bool HostAltersName(std::string_view dosName) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = dosName.find_first_of("\\/", start);
        const std::string_view part = dosName.substr(start, end == std::string_view::npos ? end : end - start);
        if (!part.empty() && part != "." && part != ".." && (part.back() == '.' || part.back() == ' ')) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace stowix
