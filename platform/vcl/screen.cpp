#include "platform/vcl/screen.h"

#include "platform/vcl/backend.h"

namespace stowix {

void TScreen::SetCursor(TCursor c) {
    cursor_ = c;
    backend_.SetCursor(c);
}

}  // namespace stowix
