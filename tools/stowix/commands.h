// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The stowix commands. Each takes the words after its name and returns the
// exit status (0 success, 1 failure); wrong usage raises UsageError (2).

#include <string>
#include <vector>

namespace stowix {

using Args = std::vector<std::string>;

int CmdCreate(const Args& args);
int CmdList(const Args& args);
int CmdTest(const Args& args);
int CmdExtract(const Args& args);
int CmdCompress(const Args& args);
int CmdExpand(const Args& args);
int CmdPack(const Args& args);
int CmdInfo(const Args& args);

// True when args ask for help (-h or --help); prints usage to stdout then.
bool WantsHelp(const Args& args, const char* usage);

}  // namespace stowix
