// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/shown_text.h"

#include <cstdint>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/hex_escape.h"
#include "platform/rtl/utf8.h"
#include "tools/stowix/tool_files.h"

namespace stowix {

namespace {
// Length of the well-formed UTF-8 sequence at text[i], 0 if there is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    std::size_t n = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return 0;
    const auto b1 = static_cast<uint8_t>(text[i + 1]);
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xF0 && b1 < 0x90) ||
        (b0 == 0xF4 && b1 >= 0x90))
        return 0;
    return n;
}
}  // namespace

std::string Shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F)
                AppendHexEscape(out, b);
            else if (b == '\\')
                out += "\\\\";
            else
                out += static_cast<char>(b);
            ++i;
            continue;
        }
        const std::size_t n = Utf8Length(text, i);
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        const bool c1 = n == 2 && b == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0;
        if (n == 0 || c1) {
            for (std::size_t k = 0; k < (n == 0 ? 1 : n); ++k) AppendHexEscape(out, static_cast<uint8_t>(text[i + k]));
            i += n == 0 ? 1 : n;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string ShownPath(std::string_view dosPath) {
    std::string host(dosPath);
    for (char& ch : host)
        if (ch == '\\') ch = '/';
    return Shown(host);
}

std::string ShownName(const ShortString& stored) { return ShownPath(StoredNameText(stored.view())); }

std::string HostMessage(const std::exception& e) {
    // Message(), not what(): a stored name may hold a NUL.
    const auto* own = dynamic_cast<const Exception*>(&e);
    std::string m = own ? own->Message() : std::string(e.what());
    // The platform ends the system's text with " (DOS error N)".
    const std::string tag = " (DOS error ";
    const auto at = m.rfind(tag);
    if (at != std::string::npos && !m.empty() && m.back() == ')') m.erase(at);
    return ShownPath(m);
}

void SilenceStandardOutput() {
    std::fflush(stdout);
    DiscardStandardOutput();
}

void PrintLine(std::FILE* to, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
}

void PrintError(const std::string& line) {
    std::fflush(stdout);
    PrintLine(stderr, "stowix: " + line);
}

}  // namespace stowix
