// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Scratch files that have a name (create's archive under way beside its
// target, extract's entry under way beside its file) go when the tool is
// ended by SIGINT, SIGTERM or SIGHUP: the handler removes every name held
// by a ScratchName and ends the process with 128 + the signal, so that what
// the scratch file would have replaced stays as it was. A signal that was
// ignored when the tool started (nohup) stays ignored.
// posix/scratch_names.cpp and win32/scratch_names.cpp implement it.

#include <string>

namespace stowix {

class ScratchName {
public:
    // Holds hostPath from now on (the file need not exist yet).
    explicit ScratchName(const std::string& hostPath);
    ~ScratchName();
    ScratchName(const ScratchName&) = delete;
    ScratchName& operator=(const ScratchName&) = delete;

private:
    int slot_ = -1;  // -1: the table was full or the path too long; nothing is removed then
};

}  // namespace stowix
