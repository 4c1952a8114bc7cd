// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/win32/wide_text.h"

#include <windows.h>

#include "platform/rtl/cp1252.h"
#include "platform/rtl/utf8.h"

namespace stowix {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API speaks UTF-16");

std::wstring WideFromUtf8(std::string_view text) {
    const std::u16string u = Utf16FromUtf8(text);
    return std::wstring(u.begin(), u.end());
}

std::string Utf8FromWide(std::wstring_view text) {
    return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

namespace {
// Below this a path works without the prefix: CreateDirectoryW stops at
// MAX_PATH less the 12 characters of an 8.3 name.
constexpr std::size_t kPlainPathLimit = MAX_PATH - 12;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
}  // namespace

std::wstring WidePath(std::string_view hostPath) {
    std::wstring wide = WideFromUtf8(hostPath.substr(0, hostPath.find('\0')));
    if (wide.size() < kPlainPathLimit) return wide;
    const bool drive = wide.size() >= 3 && wide[1] == L':' && IsSeparator(wide[2]);
    const bool share = IsSeparator(wide[0]) && IsSeparator(wide[1]);
    if (!drive && !share) return wide;  // relative: the system resolves it, as long as it may
    if (share && (wide[2] == L'?' || wide[2] == L'.')) return wide;  // prefixed already
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    const DWORD m = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (m == 0 || m >= n) return wide;
    full.resize(m);
    if (share) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring WideFromCp1252(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text) wide.push_back(static_cast<wchar_t>(Cp1252ToUnicode(static_cast<unsigned char>(c))));
    return wide;
}

}  // namespace stowix
