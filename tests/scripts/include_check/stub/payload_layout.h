#pragma once
#include "platform/rtl/exceptions.h"   // along
