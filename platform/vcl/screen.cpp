#include "platform/vcl/screen.h"

#include "platform/vcl/backend.h"

void TScreen::SetCursor(TCursor c) {
    cursor_ = c;
    backend_.SetCursor(c);
}
