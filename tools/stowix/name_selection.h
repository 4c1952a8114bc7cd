#pragma once
// The NAME arguments of extract: which entries they select.
//
// A NAME is a path of the archive as the user types it ("/" or "\" between
// folders), each part a DOS wildcard: "*" any run of characters, "?" one
// character, letters without regard to case (ASCII, as the component
// compares names), and a last ".*" that also takes a name without a dot
// ("readme.*" selects "readme"). A wildcard stays inside one part of the
// path. A NAME selects an entry whose parts it matches, and, as a folder,
// everything below the entries it matches: "docs" and "do*" select
// "docs\a.txt" and "docs\deep\b.txt".

#include <string>
#include <vector>

#include "platform/rtl/short_string.h"

namespace stowix {

class NameSelection {
public:
    explicit NameSelection(const std::vector<std::string>& typed);

    // True when no NAME was given (everything is selected) or one matches;
    // every NAME that matches is marked as used.
    bool Selects(const ShortString& stored);
    // The NAMEs, as typed, that have matched no entry so far.
    std::vector<std::string> Unused() const;

private:
    struct Pattern {
        std::string Typed;
        std::vector<std::string> Parts;
        bool Used = false;
    };
    std::vector<Pattern> patterns_;
};

}  // namespace stowix
