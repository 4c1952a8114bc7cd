// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Writes the program's icon as an .ico file for the Windows build's
// resources: make_icon OUT.ico
#include <cstdio>
#include <vector>

#include "platform/vcl/icon_file.h"
#include "stub/pictures.h"

namespace stowix {

}  // namespace stowix

using namespace stowix;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUT.ico\n");
        return 2;
    }
    const std::vector<uint8_t> icon = EncodeIcon16(MainIcon());
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(icon.data(), 1, icon.size(), f) == icon.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
