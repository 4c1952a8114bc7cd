// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The Windows API is called through its wide (UTF-16) functions only.
// Host texts (paths, arguments, the environment, printed output) are UTF-8
// and convert without loss (platform/rtl/utf8.h); nothing passes through
// the ANSI code page, so no best-fit mapping can turn one name into
// another. The system's own texts shown in its dialog are Windows-1252
// bytes and convert by that code page. Windows builds only.

#include <string>
#include <string_view>

namespace stowix {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The one converter of a host path for the wide API. An absolute path
// that the system's MAX_PATH would stop is made whole (GetFullPathNameW:
// "/" as "\", "." and ".." resolved) and given the "\\?\" prefix
// ("\\?\UNC\" for a share), so a path of any length works whatever the
// program's manifest says.
std::wstring WidePath(std::string_view hostPath);

// The dialog's texts, in the system's code page.
std::wstring WideFromCp1252(std::string_view text);

}  // namespace stowix
