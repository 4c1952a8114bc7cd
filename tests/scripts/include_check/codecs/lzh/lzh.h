#pragma once
#include "codecs/frame/coding_frame.h"   // along
#include "archive/stowix.h"   // against: a codec never includes the component

namespace stowix {

}  // namespace stowix
