// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The system's error codes (GetLastError) as DOS error codes and as the C
// library's errno values, for the DOS services' messages. Windows only.

#include <cstdint>
#include <string>

namespace stowix {

// Codes 1 to 18 are the DOS codes themselves; the rest map to the nearest.
int DosCodeOfWinError(uint32_t winError);
// The system's own text for the code, without the line end.
std::string WinErrorText(uint32_t winError);

// "<what> "<path>": <the system's text>" as an EInOutError whose ErrorCode
// is the DOS code.
[[noreturn]] void RaiseWinInOutError(const std::string& what, const std::string& path, uint32_t winError,
                                     int code = -1);
// The same text as an EFOpenError.
[[noreturn]] void RaiseWinOpenError(const std::string& verb, const std::string& path, uint32_t winError);

}  // namespace stowix
