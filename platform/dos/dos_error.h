// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// DOS error codes of the host's errno values, and the EInOutError that
// carries them.

#include <string>

namespace stowix {

namespace dos_error {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6;
constexpr int OutOfMemory = 8;
constexpr int InvalidDrive = 15;
constexpr int DiskWriteError = 101;
constexpr int DiskReadError = 100;
}  // namespace dos_error

int DosErrorCodeOf(int err);

// "<what> "<path>": <the system's text for err>" as an EInOutError, which
// carries the DOS code of err (or code, when it is not negative) as its
// ErrorCode: the message speaks the host's words, the code the component's.
[[noreturn]] void RaiseInOutError(const std::string& what, const std::string& path, int err, int code = -1);

}  // namespace stowix
