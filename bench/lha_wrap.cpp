// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// lha_wrap METHOD CODED ORIGINAL OUT: writes an LHA file whose one member,
// "data.bin", holds the raw coded stream CODED under METHOD ("-lh1-",
// "-lh5-"), with ORIGINAL's size and CRC-16 in its header, so that an LHA
// tool can be timed decoding the very stream our expander decodes.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/lha_member.h"

using namespace stowix;

namespace {
bool Slurp(const char* path, testsupport::Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: lha_wrap METHOD CODED ORIGINAL OUT\n");
        return 2;
    }
    testsupport::Bytes coded;
    testsupport::Bytes original;
    if (!Slurp(argv[2], coded) || !Slurp(argv[3], original)) {
        std::fprintf(stderr, "lha_wrap: cannot read \"%s\" or \"%s\"\n", argv[2], argv[3]);
        return 1;
    }
    testsupport::Bytes file = testsupport::WrapLhaMember(argv[1], coded, original);
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "lha_wrap: cannot write \"%s\"\n", argv[4]);
        return 1;
    }
    return 0;
}
