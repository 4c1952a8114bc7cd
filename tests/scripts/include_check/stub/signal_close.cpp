#ifndef _WIN32
#include <signal.h>           // a host header outside, even behind #ifndef
#endif
#include "stub/form1.h"       // its own folder
