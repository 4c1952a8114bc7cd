// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/licence_text.h"

namespace stowix {

namespace {

void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

// The character at text[i] and its length in bytes; U+FFFD and 1 for a
// byte that starts no valid sequence.
char32_t Decode(std::string_view text, std::size_t i, std::size_t& length) {
    const auto b = static_cast<unsigned char>(text[i]);
    length = 1;
    if (b < 0x80) return b;
    const std::size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0xFFFD;
    char32_t u = n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0xFFFD;
        u = (u << 6) | (c & 0x3F);
    }
    const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0xFFFD;
    length = n;
    return u;
}

// Length of the UTF-8 sequence that starts with this byte of a clean text.
std::size_t SequenceLength(unsigned char b) {
    return b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
}

void TrimRight(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

void WrapParagraph(std::string_view p, int maxWidth, const TLicenceWidth& width, std::vector<std::string>& lines) {
    std::string line;
    std::size_t i = 0;
    while (i < p.size()) {
        // The next piece: the spaces in front of a word and the word.
        std::size_t j = i;
        while (j < p.size() && p[j] == ' ') ++j;
        while (j < p.size() && p[j] != ' ') ++j;
        const std::string_view piece = p.substr(i, j - i);
        std::string candidate = line + std::string(piece);
        if (candidate.size() <= kMaxLicenceLineBytes && width(candidate) <= maxWidth) {
            line = std::move(candidate);
            i = j;
            continue;
        }
        if (!line.empty() && line.find_first_not_of(' ') != std::string::npos) {
            // The piece goes on the next line, without its spaces.
            TrimRight(line);
            lines.push_back(std::move(line));
            line.clear();
            while (i < p.size() && p[i] == ' ') ++i;
            continue;
        }
        // The line holds no more than the indentation: a word wider than a
        // line, as many characters as fit (at least one).
        while (i < p.size() && p[i] == ' ') {
            line.push_back(' ');
            ++i;
        }
        if (line.size() > kMaxLicenceLineBytes || width(line) >= maxWidth) line.clear();
        while (i < p.size() && p[i] != ' ') {
            const std::size_t n = SequenceLength(static_cast<unsigned char>(p[i]));
            std::string more = line + std::string(p.substr(i, n));
            const bool fits = more.size() <= kMaxLicenceLineBytes && width(more) <= maxWidth;
            if (!fits && line.find_first_not_of(' ') != std::string::npos) break;
            line = std::move(more);
            i += n;
        }
        TrimRight(line);
        lines.push_back(std::move(line));
        line.clear();
        while (i < p.size() && p[i] == ' ') ++i;
    }
    TrimRight(line);
    if (!line.empty()) lines.push_back(std::move(line));
}

}  // namespace

std::string CleanLicenceText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t column = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        const char32_t u = Decode(utf8, i, n);
        i += n;
        if (u == 0xFEFF && out.empty() && i == n) continue;
        if (u == '\r' && i < utf8.size() && utf8[i] == '\n') continue;  // the "\n" ends the line
        if (u == '\n' || u == '\r' || u == '\f' || u == '\v') {
            out.push_back('\n');
            column = 0;
            continue;
        }
        if (u == '\t') {
            do {
                out.push_back(' ');
                ++column;
            } while (column % 8 != 0);
            continue;
        }
        AppendUtf8(out, u < 0x20 || (u >= 0x7F && u <= 0x9F) ? char32_t('?') : u);
        ++column;
    }
    return out;
}

std::vector<std::string> WrapLicenceText(std::string_view clean, int maxWidth, const TLicenceWidth& width) {
    std::vector<std::string> lines;
    while (!clean.empty()) {
        const std::size_t nl = clean.find('\n');
        const std::string_view p = clean.substr(0, nl);
        if (p.find_first_not_of(' ') == std::string_view::npos) lines.emplace_back();
        else WrapParagraph(p, maxWidth, width, lines);
        if (nl == std::string_view::npos) break;
        clean.remove_prefix(nl + 1);
    }
    return lines;
}

int LicenceColumns(std::string_view utf8) {
    int n = 0;
    for (char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace stowix
