// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The NAME arguments of list, test and extract and the --exclude patterns:
// which entries they select.
//
// A NAME is a path of the archive as the user types it ("/" or "\" between
// folders), each part a DOS wildcard: "*" any run of characters, "?" one
// character, letters without regard to case (ASCII, as the component
// compares names), and a last ".*" that also takes a name without a dot
// ("readme.*" selects "readme"). A wildcard stays inside one part of the
// path. A NAME selects an entry whose leading parts it matches, and so, as
// a folder, everything below the entries it matches: "docs" and "do*"
// select "docs\a.txt" and "docs\deep\b.txt". A NAME of one part (no "/")
// also selects an entry whose last part it matches, at any depth: "*.txt"
// selects "docs\deep\b.txt", as tar users expect.
//
// Case: a NAME without wildcards that some entry carries exactly, case
// and all, selects by exact case only, so that "n/case.txt" does not also
// take "n\CASE.txt" (which would land on the same file on a host whose
// names tell case apart, or replace it on one whose names do not).

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/short_string.h"

namespace stowix {

class NameSelection {
public:
    explicit NameSelection(const std::vector<std::string>& typed);

    // Tells the selection every name of the archive, before Selects: a
    // NAME that one of them carries exactly then selects by exact case.
    void KnowEntries(const std::vector<ShortString>& stored);
    // True when no NAME was given (everything is selected) or one matches.
    bool Selects(std::string_view stored) { return patterns_.empty() || Matches(stored); }
    // True when a NAME matches; every NAME that matches is marked as used.
    bool Matches(std::string_view stored);
    // The NAMEs, as typed, that have matched no entry so far.
    std::vector<std::string> Unused() const;
    bool Empty() const { return patterns_.empty(); }

private:
    struct Pattern {
        std::string Typed;
        std::vector<std::string> Parts;
        bool Literal = false;     // no wildcard in it
        bool ExactCase = false;   // Literal and carried exactly by an entry
        bool Used = false;
    };
    static bool PartMatches(const Pattern& p, const std::string& pattern, const std::string& part);
    static bool PatternMatches(const Pattern& p, const std::vector<std::string>& parts);
    std::vector<Pattern> patterns_;
};

// Reads a list of names, one a line (-T FILE; "-" is standard input). Empty
// lines are skipped and a line's ending ("\n" or "\r\n") is not part of it.
std::vector<std::string> ReadNameList(const std::string& path);

}  // namespace stowix
