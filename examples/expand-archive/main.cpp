// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// expand-archive ARCHIVE [DIR]: expands a stowix archive into DIR (default:
// the current folder) through the TStowix component, naming each file and
// showing how far its expansion has come. Built against an installed stowix
// with CMakeLists.txt here, or with pkg-config:
//   g++ -std=c++20 main.cpp $(pkg-config --cflags --libs stowix) -o expand-archive

#include <cstdio>
#include <string>

#include "archive/stowix.h"

using namespace stowix;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: expand-archive ARCHIVE [DIR]\n");
        return 2;
    }
    TStowix stowix;
    stowix.MakeDirectories = true;       // entries in folders get their folders
    stowix.ExceptionOnFileError = true;  // a file that cannot be written stops the run
    if (argc == 3) stowix.SetTargetPath(argv[2]);

    // Called with the target of each entry before it is written. Targets are
    // DOS paths, "\" between folders.
    bool lineOpen = false;
    stowix.OnCheckFile = [&lineOpen](std::string& target, TCProcessMode) {
        std::string shown = target;
        for (char& ch : shown)
            if (ch == '\\') ch = '/';
        std::printf("%s%s", lineOpen ? "\n" : "", shown.c_str());
        lineOpen = true;
    };
    // Called as the current entry is expanded, with its percentage done.
    stowix.OnShowProgress = [](int32_t& percent) {
        std::printf(" %d%%", static_cast<int>(percent));
        std::fflush(stdout);
    };
    try {
        stowix.ExpandFile(argv[1], nullptr);
    } catch (const Exception& e) {
        if (lineOpen) std::printf("\n");
        std::fprintf(stderr, "expand-archive: %s: %s\n", argv[1], e.what());
        return 1;
    }
    if (lineOpen) std::printf("\n");
    return 0;
}
