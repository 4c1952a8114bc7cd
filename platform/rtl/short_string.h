// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A short string: at most 255 single-byte characters (Windows-1252 bytes).
// Every assignment cuts a longer value at 255, so no path, name or text of
// the system can ever grow beyond what a length byte can describe.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace stowix {

class ShortString {
public:
    static constexpr std::size_t MaxLength = 255;

    ShortString() = default;
    ShortString(const char* s) : ShortString(std::string_view(s)) {}
    ShortString(std::string_view s) : text_(s.substr(0, MaxLength)) {}
    ShortString(const std::string& s) : ShortString(std::string_view(s)) {}

    std::size_t size() const { return text_.size(); }
    std::size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    std::string_view view() const { return text_; }
    operator std::string_view() const { return text_; }

    char operator[](std::size_t i) const { return text_[i]; }
    char& operator[](std::size_t i) { return text_[i]; }
    char back() const { return text_.back(); }

    // Sets the length, padding with NULs; a length above 255 is cut to 255.
    void SetLength(std::size_t n) { text_.resize(n > MaxLength ? MaxLength : n, '\0'); }

    ShortString& operator+=(std::string_view s) {
        text_.append(s.substr(0, MaxLength - text_.size()));
        return *this;
    }
    ShortString& operator+=(char c) {
        if (text_.size() < MaxLength) text_.push_back(c);
        return *this;
    }

    // Exact overloads for every pairing, so that mixing with std::string,
    // literals and views is never ambiguous.
    friend ShortString operator+(ShortString a, const ShortString& b) { return a += b.view(); }
    friend ShortString operator+(ShortString a, const std::string& b) { return a += std::string_view(b); }
    friend ShortString operator+(ShortString a, std::string_view b) { return a += b; }
    friend ShortString operator+(ShortString a, const char* b) { return a += std::string_view(b); }
    friend ShortString operator+(ShortString a, char b) { return a += b; }
    friend ShortString operator+(const std::string& a, const ShortString& b) { return ShortString(a) += b.view(); }
    friend ShortString operator+(const char* a, const ShortString& b) { return ShortString(a) += b.view(); }

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.text_ == b.text_; }
    friend bool operator==(const ShortString& a, const std::string& b) { return a.text_ == b; }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.text_ == b; }
    friend std::strong_ordering operator<=>(const ShortString& a, const ShortString& b) { return a.text_ <=> b.text_; }

private:
    std::string text_;
};

// The platform's comparison of short strings that ignores letter case: only
// the ASCII letters a to z are folded onto A to Z.
bool SameTextAscii(std::string_view a, std::string_view b);
ShortString UpperCaseAscii(std::string_view s);

}  // namespace stowix
