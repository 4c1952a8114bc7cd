// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/module.h"

#include <string>

#include "platform/win/host_module.h"

namespace stowix {

namespace {
constexpr HMODULE kKernel = 1;
constexpr HMODULE kUser = 2;

// What KERNEL's GetVersionEx stands for: the address only has to exist, once
// the host has shown that the system has one.
void KernelGetVersionEx() {}
}  // namespace

HMODULE GetModuleHandle(const char* moduleName) {
    if (moduleName == nullptr) return 0;
    if (SameTextAscii(moduleName, "KERNEL")) return kKernel;
    if (SameTextAscii(moduleName, "USER")) return kUser;
    return 0;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
    if (module == kKernel && procName != nullptr && std::string(procName) == "GetVersionEx" && HostHasGetVersionEx())
        return &KernelGetVersionEx;
    return nullptr;
}

}  // namespace stowix
