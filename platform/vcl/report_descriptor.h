// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The descriptor the unattended backend writes its report to: whether it
// is a terminal, how many columns it has, and one write.

#include <cstddef>

namespace stowix {

bool DescriptorIsTerminal(int fd);
// The columns a line may fill (one less than the terminal's width); 79
// when it cannot be told.
std::size_t TerminalColumns(int fd);
// As write(2): the bytes written, or -1.
long WriteSome(int fd, const char* p, std::size_t n);

}  // namespace stowix
