#include "archive/stowix.h"   // along
#include "stub/payload_layout.h"   // along: window-free
#include "stub/form1.h"   // against: it brings the window layer
#include "stub/missing.h"   // against: no such file
