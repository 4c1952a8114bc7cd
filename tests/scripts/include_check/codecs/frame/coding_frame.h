#pragma once
#include "platform/rtl/exceptions.h"   // along: the frame uses the run-time layer
#include "codecs/lzh/lzh.h"   // against: the frame knows no codec

namespace stowix {

}  // namespace stowix
