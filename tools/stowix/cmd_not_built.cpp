// Commands whose parts are not in this build yet. Each says so plainly.

#include "platform/rtl/exceptions.h"
#include "tools/stowix/commands.h"

namespace {
[[noreturn]] void NotBuilt(const char* name) {
    throw Exception(std::string("the '") + name + "' command is not part of this build yet");
}
}  // namespace

