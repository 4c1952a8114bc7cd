// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/win32/wide_text.h"

#include <windows.h>

namespace stowix {

namespace {
constexpr UINT kCodePage = 1252;
}

std::wstring WideFromCp1252(std::string_view text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Cp1252FromWide(std::wstring_view text, bool* lossless) {
    if (lossless != nullptr) *lossless = true;
    if (text.empty()) return {};
    BOOL usedDefault = FALSE;
    const int n = ::WideCharToMultiByte(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(kCodePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, "?", &usedDefault);
    if (lossless != nullptr) *lossless = usedDefault == FALSE;
    return bytes;
}

}  // namespace stowix
