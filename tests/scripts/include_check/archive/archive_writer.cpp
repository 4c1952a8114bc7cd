#include "archive/stowix.h"   // along
#include <csignal>            // the standard library: anywhere
#include <sys/stat.h>         // a host header outside the host folders
