#pragma once
#include "platform/rtl/exceptions.h"   // along
#include "archive/stowix.h"   // along: the payload reads archives
#include "stub/form1.h"   // against: the payload knows no window

namespace stowix {

}  // namespace stowix
