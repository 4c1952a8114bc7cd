// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/report_descriptor.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace stowix {

// Thin wrappers over system calls; WriteSome leaves errors and short writes to its caller.
bool DescriptorIsTerminal(int fd) { return ::isatty(fd) != 0; }

std::size_t TerminalColumns(int fd) {
    winsize ws{};
    // An 80-column terminal gives 79, as does a descriptor whose size can't be read.
    return ::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1 ? ws.ws_col - 1u : 79;
}

long WriteSome(int fd, const char* p, std::size_t n) { return static_cast<long>(::write(fd, p, n)); }

}  // namespace stowix
