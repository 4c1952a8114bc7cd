/*
 * CreateBackend prefers the FLTK window; a null result falls through to the terminal backend.
 */
#include "platform/vcl/create_backend.h"
#include "platform/vcl/fltk_backend.h"
#include "platform/vcl/terminal_backend.h"

namespace stowix {

std::unique_ptr<TBackend> CreateBackend() {
    if (auto fltk = CreateFltkBackend()) return fltk;
    return CreateTerminalBackend();
}

}  // namespace stowix
