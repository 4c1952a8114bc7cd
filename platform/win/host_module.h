// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What each host's module.cpp gives the shared one.

// Whether the system has what KERNEL's GetVersionEx stands for.

namespace stowix {
bool HostHasGetVersionEx();

}  // namespace stowix
