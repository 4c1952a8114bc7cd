#pragma once
#include "platform/vcl/forms.h"   // along: the stub may use the window layer
