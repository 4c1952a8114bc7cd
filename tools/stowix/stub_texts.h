// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The eight configurable texts of a setup stub, as `stowix pack` takes them:
// from a configuration file of "KEY=VALUE" lines and from --text options,
// keyed by number (1 to 8) or by name. Values are written in UTF-8 and
// stored in the stub in Windows-1252, the stub's character set.

#include <string>
#include <string_view>
#include <vector>

#include "payload/payload_layout.h"

namespace stowix {

// The number of a text key ("1".."8" or a name from TextKeyName), 0 when the
// key is not one of the eight.
int TextNumberOfKey(std::string_view key);
// The name of text k (1 to 10), as `stowix info` shows it.
const char* TextKeyName(int k);

// Windows-1252 bytes of a UTF-8 text; raises UsageError naming where when a
// character has no Windows-1252 form or the bytes are not UTF-8.
std::string Utf8ToWindows1252(std::string_view utf8, const std::string& where);
// UTF-8 of Windows-1252 bytes, for showing a stored text.
std::string Windows1252ToUtf8(std::string_view bytes);

// Applies "KEY=VALUE" lines of a configuration file (blank lines and lines
// starting with "#" are skipped) and then the --text values to texts.
// Errors (an unknown key, text 9 or 10, a value over 255 bytes) raise
// UsageError naming the file and line or the option.
void ApplyConfigFile(payload::ConfigTexts& texts, const std::string& path, const std::string& content);
void ApplyTextOption(payload::ConfigTexts& texts, const std::string& option);

}  // namespace stowix
