// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "stub/stub_state.h"

#include <cstdlib>
#include <cstring>

#include "platform/win/module.h"

namespace stowix {

TStubState TStubState::ForThisProgram() {
    TStubState s(TEnvironmentBlock::OfProcess(), ModuleFilePath());
    s.Offers32BitInterface = [] { return GetProcAddress(GetModuleHandle("KERNEL"), "GetVersionEx") != nullptr; };
    const char* noPause = std::getenv("STOWIX_NO_PAUSE");
    // Only the exact value "1" drops the pause; unset, empty or "0" keeps it.
    s.SkipPause = noPause != nullptr && std::strcmp(noPause, "1") == 0;
    // Taken at the start, because the run later makes its private folder the working directory.
    s.CallerDirectory = CurrentDirectory();
    return s;
}

}  // namespace stowix
