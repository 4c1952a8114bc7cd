// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// UTF-8, the form of every host text (paths, arguments, the environment,
// printed output) on every system, and its conversion to and from UTF-16,
// which the Windows API speaks.
//
// The conversion loses nothing: a UTF-16 unit that pairs with no other (a
// Windows file name may hold one) becomes the three-byte form of its value
// and comes back as itself, so a name read from the system names the same
// file when it is given back. A byte that starts no valid sequence (older
// text in Windows-1252) is read as its Windows-1252 character.
//
// Names inside archives follow one rule on every host: the stored bytes are
// UTF-8 when they decode as UTF-8, otherwise Windows-1252 (as older writers
// stored them). StoredNameText gives the name as the host's text.

#include <string>
#include <string_view>

namespace stowix {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no encoded
// surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view bytes);

// The length of the well-formed sequence at bytes[i], 0 if none starts there.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i);

// The character at bytes[i] and its length in bytes; U+FFFD and 1 where no
// well-formed sequence starts.
char32_t Utf8CharacterAt(std::string_view bytes, std::size_t i, std::size_t& length);

// Appends the UTF-8 form of a code point (a lone surrogate in its three-byte
// form).
void AppendUtf8(std::string& out, char32_t u);

std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

// A stored name as the host's text (UTF-8).
std::string StoredNameText(std::string_view stored);

}  // namespace stowix
