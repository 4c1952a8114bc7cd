// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "archive/method_levels.h"
#include "archive/methods.h"

namespace stowix {

// Turns a command's words into positionals and option values, then offers the typed readings that
// commands need: 32-bit numbers, sizes, methods, levels and verbosity. Each option's values are
// stored under one canonical name, so lookups by the short or the long form see the same list in
// the order given. The With functions extend the option specs before parsing, and LevelOf and
// VerbosityOf read those options back afterwards, so each pair belongs together. Bad input of any
// kind is raised as UsageError.
CommandLine::CommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs)
    : specs_(specs) {
    bool optionsDone = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is shorter than two characters and so counts as a positional, which lets it
        // stand for standard input.
        if (optionsDone || a.size() < 2 || a[0] != '-') {
            positionals_.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsDone = true;
            continue;
        }
        std::string name = a;
        std::optional<std::string> inlineValue;
        if (a.rfind("--", 0) == 0) {
            // Only the first "=" splits, so a value may contain more of them: "--key=a=b" gives
            // "a=b".
            auto eq = a.find('=');
            if (eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
            }
        } else if (a.size() > 2) {
            // Everything after the letter is its value, so flags cannot be bundled: "-vq" is read
            // as "-v" with the value "q" and refused.
            name = a.substr(0, 2);
            inlineValue = a.substr(2);
        }
        const OptionSpec* spec = Find(name);
        if (!spec) throw UsageError("unknown option '" + a + "'");
        std::string key = Canonical(*spec);
        if (!spec->takesValue) {
            if (inlineValue) throw UsageError("option '" + name + "' takes no value");
            // A flag stores an empty string for each time it is given; the entry's presence is
            // what Has looks for.
            values_[key].emplace_back();
            continue;
        }
        if (inlineValue) {
            values_[key].push_back(*inlineValue);
        } else {
            if (i + 1 >= args.size()) throw UsageError("option '" + name + "' needs a value");
            // The next word is taken whatever it looks like, so "-k -5" gives the value "-5". The
            // increment keeps the loop from reading that word again as an option.
            values_[key].push_back(args[++i]);
        }
    }
}

const OptionSpec* CommandLine::Find(const std::string& name) const {
    // An empty name means the option lacks that form, so it must not match an empty query.
    for (const auto& s : specs_)
        if ((!s.shortName.empty() && s.shortName == name) || (!s.longName.empty() && s.longName == name)) return &s;
    return nullptr;
}

bool CommandLine::Has(const std::string& name) const {
    const OptionSpec* s = Find(name);
    return s && values_.count(Canonical(*s)) != 0;
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
    const OptionSpec* s = Find(name);
    if (!s) return std::nullopt;
    auto it = values_.find(Canonical(*s));
    if (it == values_.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
}

std::vector<std::string> CommandLine::Values(const std::string& name) const {
    const OptionSpec* s = Find(name);
    if (!s) return {};
    auto it = values_.find(Canonical(*s));
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

namespace {
bool ParseInteger(const std::string& text, long long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10. errno is cleared
    // beforehand because strtoll sets it only on overflow, and *end must be the terminator so that
    // "12x" is refused.
    out = std::strtoll(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0';
}
}  // namespace

int32_t ParseLongint(const std::string& text, const std::string& option) {
    long long v = 0;
    // Keys are 32-bit patterns: accept the signed range and the unsigned one.
    if (!ParseInteger(text, v) || v < INT32_MIN || v > UINT32_MAX)
        throw UsageError(option + " needs a 32-bit number, not '" + text + "'");
    // Both spellings of a bit pattern give the same result: 4294967295 and -1 each become -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

int32_t ParseSize(const std::string& text, const std::string& option) {
    long long v = 0;
    if (!ParseInteger(text, v) || v < 0 || v > INT32_MAX)
        throw UsageError(option + " needs a size from 0 to 2147483647, not '" + text + "'");
    return static_cast<int32_t>(v);
}

// The tool codes every method but the host's own.
uint8_t ParseMethod(const std::string& text) {
    std::string t = text;
    // The cast to unsigned char matters, since tolower is undefined for negative values other than
    // EOF.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<const char*> offered;
    for (const MethodInfo& m : Methods) {
        // Skipped before the comparison, so a host method is refused by name and by number and is
        // not offered in the error message.
        if (m.Coding == MethodCoding::Host) continue;
        if (t == m.ToolName || t == std::to_string(m.Number)) return m.Number;
        offered.push_back(m.ToolName);
    }
    std::string list;
    // Joins the names as a sentence would: three of them come out as "a, b or c", and a single one
    // stands alone.
    for (std::size_t i = 0; i < offered.size(); ++i)
        list += (i == 0 ? "" : i + 1 == offered.size() ? " or " : ", ") + std::string(offered[i]);
    throw UsageError("unknown method '" + text + "' (use " + list + ")");
}

std::vector<OptionSpec> WithLevels(std::vector<OptionSpec> specs) {
    static const char* const kDigits[] = {"-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9"};
    // With no long name, each digit flag is its own canonical name, so LevelOf can ask for them
    // one by one.
    for (const char* d : kDigits) specs.push_back({d, "", false});
    specs.push_back({"", "--level", true});
    return specs;
}

int LevelOf(const CommandLine& cl, uint8_t method) {
    int level = 0;
    // Messages appended piecewise: g++ 12 takes "-" + std::string&& for an
    // overlapping copy (-Wrestrict).
    auto take = [&level](int v) {
        // Repeating a level is fine, as in "-3 --level 3"; "-3 --level 5" is refused. 0 means none
        // has been seen yet.
        if (level != 0 && level != v) {
            std::string message = "give one compression level, not ";
            message += static_cast<char>('0' + level);
            message += " and ";
            message += static_cast<char>('0' + v);
            throw UsageError(message);
        }
        level = v;
    };
    for (char d = '1'; d <= '9'; ++d) {
        std::string flag = "-";
        flag += d;
        if (cl.Has(flag)) take(d - '0');
    }
    // Goes through all the values, not just the last, so an earlier bad or conflicting level is
    // still caught.
    for (const std::string& v : cl.Values("--level")) {
        const bool digit = v.size() == 1 && v[0] >= '1' && v[0] <= '9';
        if (!digit) throw UsageError("--level needs a level from 1 (fastest) to 9 (smallest), not '" + v + "'");
        take(v[0] - '0');
    }
    // Returns before the method is looked at, so a method without levels is accepted as long as no
    // level was asked for.
    if (level == 0) return 0;
    const MethodInfo* m = FindMethod(method);
    if (!m || !FindLevelCompressor(method))
        throw UsageError(std::string("method ") + (m ? m->ToolName : "?") +
                         " has no compression levels (-1 .. -9 and --level go with -m lh5)");
    return level;
}

std::vector<OptionSpec> WithVerbosity(std::vector<OptionSpec> specs) {
    specs.push_back({"-v", "--verbose", false});
    specs.push_back({"-q", "--quiet", false});
    return specs;
}

Verbosity VerbosityOf(const CommandLine& cl) {
    const bool verbose = cl.Has("-v");
    const bool quiet = cl.Has("-q");
    if (verbose && quiet) throw UsageError("-v and -q exclude each other");
    return verbose ? Verbosity::Verbose : quiet ? Verbosity::Quiet : Verbosity::Normal;
}

}  // namespace stowix
