// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A small option parser for the stowix commands: short and long options,
// options that take a value ("-m lzh", "--method lzh", "--method=lzh",
// "-mlzh"), repeatable options, "--" to end the options, and positionals.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace stowix {

// Wrong usage: reported with exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    std::string shortName;  // "-m", or empty
    std::string longName;   // "--method", or empty
    bool takesValue = false;
};

class CommandLine {
public:
    CommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

    bool Has(const std::string& name) const;
    // The last value given for an option, by either of its names.
    std::optional<std::string> Value(const std::string& name) const;
    std::vector<std::string> Values(const std::string& name) const;
    const std::vector<std::string>& Positionals() const { return positionals_; }

private:
    const OptionSpec* Find(const std::string& name) const;
    std::string Canonical(const OptionSpec& s) const { return s.longName.empty() ? s.shortName : s.longName; }
    std::vector<OptionSpec> specs_;
    std::map<std::string, std::vector<std::string>> values_;
    std::vector<std::string> positionals_;
};

// Number parsing for options; raise UsageError naming the option.
int32_t ParseLongint(const std::string& text, const std::string& option);
int32_t ParseSize(const std::string& text, const std::string& option);
// "none", "rle", "lzh", "lh5" (any case) or a method number 0 to 4.
uint8_t ParseMethod(const std::string& text);

// The compression level: -1 .. -9 or --level N, for a method that has
// levels (lh5). specs plus those options:
std::vector<OptionSpec> WithLevels(std::vector<OptionSpec> specs);
// The level given (1..9), or 0 when none is. Raises UsageError for a level
// outside 1..9, for two different levels, and for a method without levels.
int LevelOf(const CommandLine& cl, uint8_t method);

// How much a command says: -q only errors, -v a line for each entry.
enum class Verbosity { Quiet, Normal, Verbose };
// specs plus -v/--verbose and -q/--quiet, which every command takes.
std::vector<OptionSpec> WithVerbosity(std::vector<OptionSpec> specs);
// Raises UsageError when both are given.
Verbosity VerbosityOf(const CommandLine& cl);

}  // namespace stowix
