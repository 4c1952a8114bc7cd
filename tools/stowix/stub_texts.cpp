// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/stub_texts.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/rtl/cp1252.h"
#include "tools/stowix/command_line.h"

namespace stowix {

namespace {
// Text k's name; 9 and 10 are set by pack itself.
const char* Name(int k) { return payload::TextName(k); }

// Both the configuration file and the --text options end here. A value replaces what the slot
// held, so the last setting of a key wins. where opens each error message.
void SetText(payload::ConfigTexts& texts, std::string_view key, std::string_view value, const std::string& where) {
    int k = TextNumberOfKey(key);
    if (k == 0) {
        // Texts 9 and 10 get their own message, since they are real keys that the user may not
        // set.
        if (key == "9" || key == "10" || key == Name(9) || key == Name(10))
            throw UsageError(where + ": text " + std::string(key) + " is the blob size, which pack sets itself");
        throw UsageError(where + ": unknown text key '" + std::string(key) +
                         "' (use 1 to 8 or cancel, message, no-win32, starting, expand-error, running, "
                         "launch-error, title)");
    }
    std::string bytes = Utf8ToWindows1252(value, where);
    // The limit counts converted bytes: 200 times "é" is 400 bytes in UTF-8 but 200 here, and
    // fits.
    if (bytes.size() > ShortString::MaxLength)
        throw UsageError(where + ": text " + std::to_string(k) + " is " + std::to_string(bytes.size()) +
                         " bytes long; a stub text holds at most 255");
    texts[static_cast<std::size_t>(k)] = ShortString(bytes);
}
}  // namespace

// Keys must match exactly, including case: "01" or "1 " gives 0.
int TextNumberOfKey(std::string_view key) {
    for (int k = 1; k <= 8; ++k)
        if (key == std::to_string(k) || key == Name(k)) return k;
    return 0;
}

const char* TextKeyName(int k) { return k >= 1 && k <= 10 ? Name(k) : ""; }

// Decodes one code point at a time and maps it to one byte. The euro sign E2 82 AC starts as 0x2,
// grows to 0x82 and then 0x20AC, and is stored as 0x80.
std::string Utf8ToWindows1252(std::string_view s, const std::string& where) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<uint8_t>(s[i]);
        char32_t cp = 0;
        std::size_t len = 0;
        if (b < 0x80) { cp = b; len = 1; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1Fu; len = 2; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0Fu; len = 3; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07u; len = 4; }
        else throw UsageError(where + ": the text is not UTF-8");
        // Rejects a sequence cut off by the end of the text before the loop below reads its
        // continuation bytes.
        if (i + len > s.size()) throw UsageError(where + ": the text is not UTF-8");
        for (std::size_t j = 1; j < len; ++j) {
            const auto c = static_cast<uint8_t>(s[i + j]);
            if ((c & 0xC0) != 0x80) throw UsageError(where + ": the text is not UTF-8");
            cp = (cp << 6) | (c & 0x3Fu);
        }
        i += len;
        const int byte = Cp1252FromUnicode(cp);
        if (byte < 0)
            throw UsageError(where + ": character U+" + [&] {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp));
                return std::string(buf);
            }() + " has no Windows-1252 form");
        out += static_cast<char>(static_cast<uint8_t>(byte));
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    return Cp1252ToUtf8(bytes, Cp1252Unassigned::AsReplacement);
}

void ApplyConfigFile(payload::ConfigTexts& texts, const std::string& path, const std::string& content) {
    std::size_t start = 0;
    int line = 0;
    // start may equal the size: a file ending in a newline yields one last empty line, which is
    // skipped. The loop still ends, because a last line without a newline sets start to size + 1.
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view text(content.data() + start, end - start);
        // Skipped lines count too, so the number in an error matches the one an editor shows.
        ++line;
        start = end + 1;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // Blanks before the key are ignored, and an indented "#" still starts a comment line.
        std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos || text[first] == '#') continue;
        const std::string where = path + ":" + std::to_string(line);
        // Only the first "=" splits the line, so a value may contain more of them. A line that
        // begins with "=" has an empty key and fails as unknown.
        std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) throw UsageError(where + ": expected KEY=VALUE");
        std::string_view key = text.substr(first, eq - first);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
        // The value is kept as written: "1 = Hello" stores " Hello" with its leading space, and a
        // "#" within it is part of the text.
        SetText(texts, key, text.substr(eq + 1), where);
    }
}

void ApplyTextOption(payload::ConfigTexts& texts, const std::string& option) {
    std::size_t eq = option.find('=');
    if (eq == std::string::npos) throw UsageError("--text '" + option + "': expected K=VALUE");
    // Unlike in a configuration file, blanks around the key are not trimmed: "1=Hello" sets text
    // 1, while "1 =Hello" fails as an unknown key.
    SetText(texts, std::string_view(option).substr(0, eq), std::string_view(option).substr(eq + 1),
            "--text " + option.substr(0, eq));
}

}  // namespace stowix
