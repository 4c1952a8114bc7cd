// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Everything the tool prints about an archive passes through here, so that
// a stored name can never act on the terminal and every message speaks the
// host's language.
//
// Stored names are bytes of whoever made the archive: an ESC sequence in one
// would set the terminal's title, a newline would fake a row, a NUL would cut
// a message short. Shown() writes C0 and C1 control characters, DEL and bytes
// that are not UTF-8 as \xNN, as ls -q and bsdtar do; a "\" of its own is
// shown as "\\", so no shown text can pass for an escape it is not.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "platform/rtl/short_string.h"

namespace stowix {

std::string Shown(std::string_view text);

// A stored name as the user types it: "/" between folders, escaped.
std::string ShownName(const ShortString& stored);

// A DOS path of the component (a target path, a folder) in host words:
// "/" between folders, escaped.
std::string ShownPath(std::string_view dosPath);

// The message of an exception from the component or the platform in host
// words: "\" separators (of the component's DOS paths) as "/", escaped.
std::string HostMessage(const std::exception& e);

// Writes "stowix: " + line + newline to standard error; line must be shown
// text already.
void PrintError(const std::string& line);
// For -q of a command whose output is a report: standard output goes to
// /dev/null from here on; errors still reach standard error.
void SilenceStandardOutput();
// Writes line + newline to the stream, NULs and all.
void PrintLine(std::FILE* to, const std::string& line);

}  // namespace stowix
