// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/report_descriptor.h"

#include <io.h>

namespace stowix {

bool DescriptorIsTerminal(int fd) { return ::_isatty(fd) != 0; }

std::size_t TerminalColumns(int) { return 79; }

long WriteSome(int fd, const char* p, std::size_t n) { return ::_write(fd, p, static_cast<unsigned>(n)); }

}  // namespace stowix
