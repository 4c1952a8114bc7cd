#pragma once
#include "codecs/lzh/lzh.h"   // along

namespace stowix {

}  // namespace stowix
