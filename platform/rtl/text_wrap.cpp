// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/text_wrap.h"

namespace stowix {

namespace {

// Appends the lines of one paragraph (no "\n" in it).
void WrapParagraph(std::string_view p, int maxWidth, const TTextWidth& width, std::vector<std::string>& lines) {
    while (!p.empty()) {
        if (width(p) <= maxWidth) {
            lines.emplace_back(p);
            return;
        }
        // The longest start of p that ends before a space and fits.
        std::size_t cut = std::string_view::npos;
        for (std::size_t i = p.find(' '); i != std::string_view::npos; i = p.find(' ', i + 1)) {
            if (i > 0 && width(p.substr(0, i)) > maxWidth) break;
            if (i > 0) cut = i;
        }
        std::size_t next;
        if (cut != std::string_view::npos) {
            next = cut;
        } else {
            // One word wider than the line: as many characters as fit.
            cut = 1;
            while (cut < p.size() && p[cut] != ' ' && width(p.substr(0, cut + 1)) <= maxWidth) ++cut;
            next = cut;
        }
        std::string_view line = p.substr(0, cut);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        lines.emplace_back(line);
        p.remove_prefix(next);
        while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    }
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int maxWidth, const TTextWidth& width) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view p = text.substr(0, nl);
        if (!p.empty() && p.back() == '\r') p.remove_suffix(1);
        if (p.empty()) lines.emplace_back();
        else WrapParagraph(p, maxWidth, width, lines);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

}  // namespace stowix
