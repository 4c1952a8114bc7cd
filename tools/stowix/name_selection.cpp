#include "tools/stowix/name_selection.h"

#include "platform/dos/dos_find.h"

namespace stowix {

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
        // Each part is a DOS wildcard, without case; "name.*" also takes "name".
        for (std::size_t i = 0; all && i < p.Parts.size(); ++i) all = DosNameMatches(p.Parts[i], parts[i]);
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

}  // namespace stowix
