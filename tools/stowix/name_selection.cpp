#include "tools/stowix/name_selection.h"

namespace {
std::vector<std::string> SplitParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char ch : path + "/") {
        if (ch != '/' && ch != '\\') {
            part += ch;
            continue;
        }
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
    }
    return parts;
}

char Folded(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// Iterative match with one back-tracking point, the last "*": linear in the
// common case and at most |pattern| * |name| steps.
bool Matches(const std::string& p, const std::string& n) {
    std::size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == '?' || Folded(p[pi]) == Folded(n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

bool WildcardMatches(const std::string& pattern, const std::string& name) {
    if (Matches(pattern, name)) return true;
    // DOS: "name.*" also takes "name", which has no extension.
    const bool dotStar = pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0;
    return dotStar && name.find('.') == std::string::npos && Matches(pattern.substr(0, pattern.size() - 2), name);
}
}  // namespace

NameSelection::NameSelection(const std::vector<std::string>& typed) {
    for (const auto& t : typed) patterns_.push_back({t, SplitParts(t), false});
}

bool NameSelection::Selects(const ShortString& stored) {
    if (patterns_.empty()) return true;
    const std::vector<std::string> parts = SplitParts(stored.str());
    bool any = false;
    for (Pattern& p : patterns_) {
        if (p.Parts.empty() || p.Parts.size() > parts.size()) continue;
        bool all = true;
        for (std::size_t i = 0; all && i < p.Parts.size(); ++i) all = WildcardMatches(p.Parts[i], parts[i]);
        if (all) any = p.Used = true;
    }
    return any;
}

std::vector<std::string> NameSelection::Unused() const {
    std::vector<std::string> out;
    for (const Pattern& p : patterns_)
        if (!p.Used) out.push_back(p.Typed);
    return out;
}
