// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The stub's exit status. After a launch it is the setup program's own, so
// these values can also come from there; a caller that must tell them apart
// uses --check first.

namespace stowix {
namespace exit_status {
constexpr int Ok = 0;
constexpr int Error = 1;      // after any error box: damaged file, copy, expansion, launch
constexpr int Usage = 2;      // an unknown option or a wrong argument
constexpr int Cancelled = 3;  // Cancel, the close box, or the end of input before the run
// A close signal before the launch: 128 + its number (130 SIGINT, 143 SIGTERM, 129 SIGHUP).
constexpr int OfSignal(int sig) { return 128 + sig; }
}  // namespace exit_status

}  // namespace stowix
