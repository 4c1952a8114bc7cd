#pragma once
#include "codecs/lzh/lzh.h"   // along
