// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/name_selection.h"

#include "platform/dos/dos_find.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/utf8.h"
#include "tools/stowix/output_file.h"
#include "tools/stowix/shown_text.h"

namespace stowix {

namespace {
// Decides which entries the typed names select, and reads lists of such names. The constructor
// cuts each typed name into parts, and Matches cuts a stored name the same way before it compares
// the two part by part. KnowEntries has to run before Matches, because it settles which names
// without wildcards compare by exact case. Matches also records which patterns were used, and
// Unused reports the others.
std::vector<std::string> SplitParts(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    // Runs one step past the end, where a made-up "/" closes the last part. Empty parts and "."
    // are dropped, so "./a//b/" gives "a" and "b"; ".." is kept.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        const char ch = i < path.size() ? path[i] : '/';
        if (ch != '/' && ch != '\\') {
            part += ch;
            continue;
        }
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
    }
    return parts;
}
}  // namespace

NameSelection::NameSelection(const std::vector<std::string>& typed) {
    for (const auto& t : typed) {
        Pattern p{t, SplitParts(t)};
        p.Literal = t.find_first_of("*?") == std::string::npos;
        patterns_.push_back(std::move(p));
    }
}

bool NameSelection::PartMatches(const Pattern& p, const std::string& pattern, const std::string& part) {
    // Each part is a DOS wildcard, without case; "name.*" also takes "name".
    return p.ExactCase ? pattern == part : DosNameMatches(pattern, part);
}

bool NameSelection::PatternMatches(const Pattern& p, const std::vector<std::string>& parts) {
    // A name without parts, such as "/" or ".", matches nothing. The size test also keeps parts[i]
    // and parts.back() below within range.
    if (p.Parts.empty() || p.Parts.size() > parts.size()) return false;
    bool leading = true;
    for (std::size_t i = 0; leading && i < p.Parts.size(); ++i) leading = PartMatches(p, p.Parts[i], parts[i]);
    if (leading) return true;
    // Judged by the typed text, not by the number of parts: "docs/" has one part but contains a
    // separator, so it matches only at the top level.
    const bool oneTypedPart = p.Typed.find_first_of("/\\") == std::string::npos;
    return oneTypedPart && PartMatches(p, p.Parts[0], parts.back());
}

void NameSelection::KnowEntries(const std::vector<ShortString>& stored) {
    for (Pattern& p : patterns_) {
        if (!p.Literal) continue;
        // Switched on for the trial, because PatternMatches reads it; it stays on only if some
        // entry matched that way.
        p.ExactCase = true;
        bool carried = false;
        for (const ShortString& s : stored)
            if ((carried = PatternMatches(p, SplitParts(StoredNameText(s.view()))))) break;
        p.ExactCase = carried;
    }
}

bool NameSelection::Matches(std::string_view stored) {
    // A name is matched as the host spells it (UTF-8 or Windows-1252 bytes alike).
    const std::vector<std::string> parts = SplitParts(StoredNameText(stored));
    bool any = false;
    // Goes through all patterns even after a match, or a second name that fits the same entry
    // would be listed by Unused.
    for (Pattern& p : patterns_)
        if (PatternMatches(p, parts)) any = p.Used = true;
    return any;
}

std::vector<std::string> NameSelection::Unused() const {
    std::vector<std::string> out;
    for (const Pattern& p : patterns_)
        if (!p.Used) out.push_back(p.Typed);
    return out;
}

std::vector<std::string> ReadNameList(const std::string& path) {
    std::unique_ptr<TStream> in;
    try {
        in = OpenInput(path);
    } catch (const Exception& e) {
        throw EFOpenError("cannot read the list of names \"" + Shown(path) + "\": " + HostMessage(e));
    }
    std::string text(static_cast<std::size_t>(in->Size() - in->Position()), '\0');
    if (!text.empty()) in->ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; start then moves past the end and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(line);
        start = end + 1;
    }
    return names;
}

}  // namespace stowix
