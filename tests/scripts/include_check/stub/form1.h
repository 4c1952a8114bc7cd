#pragma once
#include "platform/vcl/forms.h"   // along: the stub may use the window layer
#include "payload/payload_layout.h"   // along: the stub reads its payload

namespace stowix {

}  // namespace stowix
