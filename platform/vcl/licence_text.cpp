// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/licence_text.h"

#include "platform/rtl/utf8.h"

namespace stowix {

namespace {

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
        const char32_t u = Utf8CharacterAt(utf8, i, n);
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
