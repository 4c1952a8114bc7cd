// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The running module: the path of the program's own file and the system's
// module and procedure lookup.

#include <cstdint>
#include <string>

#include "platform/rtl/short_string.h"

namespace stowix {

// The full path of the program's own executable as a DOS path ("C:\..." with
// backslashes), which the dos layer maps back to the host file. A path longer
// than 255 characters cannot be described and gives an empty text.
ShortString GetModuleFileName();
// The same as a DOS path of any length (for the stub's own file, whose
// folder may be as long as the host allows); empty only when the host
// cannot tell, and then ModuleFileProblem says why.
std::string ModuleFilePath();
// Why GetModuleFileName gives an empty text, in words for the user ("/proc
// is not mounted ..."); empty when it gives the path.
std::string ModuleFileProblem();
// The DOS form of a host path: "C:" in front, every "/" a "\".
ShortString HostToDosPath(const std::string& hostPath);

using HMODULE = uint16_t;
using FARPROC = void (*)();

// The handle of a loaded system module ("KERNEL", "USER"; any case), 0 for
// any other name.
HMODULE GetModuleHandle(const char* moduleName);
// The address of an exported procedure; null when the module does not export
// it. KERNEL exports GetVersionEx: this system offers the 32-bit interface.
FARPROC GetProcAddress(HMODULE module, const char* procName);

}  // namespace stowix
