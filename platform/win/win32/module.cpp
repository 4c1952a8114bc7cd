// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/module.h"

#include <string>

#include "platform/rtl/win32/wide_text.h"
#include "platform/win/host_module.h"
#include "platform/win/win32/system_calls.h"

namespace stowix {

// Windows paths are DOS paths already.
ShortString HostToDosPath(const std::string& hostPath) {
    if (hostPath.size() > ShortString::MaxLength) return ShortString();
    return ShortString(hostPath);
}

ShortString GetModuleFileName() {
    bool lossless = true;
    const std::string path = Cp1252FromWide(win32::ModuleFileName(), &lossless);
    // A path the code page cannot spell would name another file.
    if (!lossless) return ShortString();
    return HostToDosPath(path);
}

std::string ModuleFileProblem() {
    bool lossless = true;
    const std::string path = Cp1252FromWide(win32::ModuleFileName(), &lossless);
    if (path.empty()) return "cannot tell the path of this program's file";
    if (!lossless) return "the path of this program's file has characters outside Windows-1252";
    if (HostToDosPath(path).empty()) return "the path of this program's file is longer than 255 characters";
    return "";
}

bool HostHasGetVersionEx() { return win32::KernelExports("GetVersionExW"); }

}  // namespace stowix
