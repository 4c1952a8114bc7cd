// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The few Windows calls behind platform/win, with plain types: the system's
// own header declares HMODULE, HINSTANCE, GetModuleHandle ... under the same
// names that this layer gives the program, so only system_calls.cpp sees it.

#include <cstdint>
#include <string>
#include <vector>

namespace stowix {

namespace win32 {

// The entries of the process's environment block, in the block's order.
std::vector<std::wstring> EnvironmentEntries();
// The system's temporary directory (GetTempPath), without the trailing "\".
std::wstring TempPath();
// The full path of the program's own file.
std::wstring ModuleFileName();
// Whether the system's KERNEL32 exports the named procedure.
bool KernelExports(const char* procName);

// The attributes of a path (GetFileAttributes), or ok = false with the
// system's error code.
struct TAttributes {
    bool Ok;
    uint32_t Attributes;
    uint32_t Error;
};
TAttributes Attributes(const std::wstring& path);
bool IsDirectoryAttribute(uint32_t attributes);

// Starts the program file at path itself, with commandLine as its command
// line and nothing inherited; environment ("NAME=value" entries) and folder
// replace this process's own unless empty. Process is the process handle, 0
// on failure with the system's error code.
struct TStarted {
    intptr_t Process;
    uint32_t Error;
};
TStarted StartProgram(const std::wstring& path, const std::wstring& commandLine,
                      const std::vector<std::wstring>& environment = {}, const std::wstring& folder = {});
// Starts the program file at path through the shell's "runas" verb, which
// asks for an administrator's consent unless this process has an
// administrator's rights; parameters is the command line behind the
// program's name. Process 0 on failure with the system's error code
// (kCancelled when the consent was refused).
TStarted StartElevated(const std::wstring& path, const std::wstring& parameters, const std::wstring& folder);
// Whether this process's token is elevated (an administrator's rights).
bool TokenIsElevated();
// True while the process runs; false once it has ended.
bool StillRunning(intptr_t process);
// The exit code of an ended process.
uint32_t ExitCodeOf(intptr_t process);
// The current folder.
std::wstring CurrentFolder();
void CloseProcess(intptr_t process);

// The system error codes the callers tell apart.
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kNotEnoughMemory = 8;
constexpr uint32_t kOutOfMemory = 14;
constexpr uint32_t kInvalidName = 123;
constexpr uint32_t kBadExeFormat = 193;
constexpr uint32_t kElevationRequired = 740;
constexpr uint32_t kCancelled = 1223;

}  // namespace win32

}  // namespace stowix
