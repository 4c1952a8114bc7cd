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
    // A path that does not fit gives an empty string, which ModuleFileProblem relies on.
    return ShortString::Whole(hostPath).value_or(ShortString());
}

ShortString GetModuleFileName() { return HostToDosPath(Utf8FromWide(win32::ModuleFileName())); }

// Keeps the whole path, without the length limit of GetModuleFileName.
std::string ModuleFilePath() { return Utf8FromWide(win32::ModuleFileName()); }

// Returns an empty string when there is no problem. The empty path is tested first because
// HostToDosPath gives an empty result for it too, and the message would then blame the length.
std::string ModuleFileProblem() {
    const std::string path = Utf8FromWide(win32::ModuleFileName());
    if (path.empty()) return "cannot tell the path of this program's file";
    if (HostToDosPath(path).empty()) return "the path of this program's file is longer than 255 characters";
    return "";
}

bool HostHasGetVersionEx() { return win32::KernelExports("GetVersionExW"); }

}  // namespace stowix
