// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The system's texts and paths are Windows-1252 bytes; the Windows API is
// called through its wide (UTF-16) functions with the texts converted by
// that code page, so that they mean the same whatever code page the machine
// runs with. Windows builds only.

#include <string>
#include <string_view>

namespace stowix {

std::wstring WideFromCp1252(std::string_view text);
// Characters the code page lacks become '?'; lossless is false then.
std::string Cp1252FromWide(std::wstring_view text, bool* lossless = nullptr);

}  // namespace stowix
