// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/module.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "platform/win/host_module.h"

namespace stowix {

ShortString HostToDosPath(const std::string& hostPath) {
    std::string dos = "C:";
    for (char ch : hostPath) dos += ch == '/' ? '\\' : ch;
    if (dos.size() > ShortString::MaxLength) return ShortString();
    return ShortString(dos);
}

ShortString GetModuleFileName() {
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return ShortString();
    return HostToDosPath(std::string(buf, static_cast<std::size_t>(n)));
}

// Every POSIX host has it: the stub's programs ask only that it exists.
bool HostHasGetVersionEx() { return true; }

}  // namespace stowix
