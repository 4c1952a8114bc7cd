#include <fcntl.h>            // a host header in a host folder
#include <sys/stat.h>
#include "platform/rtl/exceptions.h"   // along
