// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// list-archive ARCHIVE: one line per entry of a stowix archive (method,
// size, stored size, date, lock, name) through the library's reading API,
// and what is wrong with the archive, if anything. Exit status 1 when the
// archive cannot be read or is damaged (the entries before the damage are
// listed). Built against an installed stowix with CMakeLists.txt here, or
// with pkg-config:
//   g++ main.cpp $(pkg-config --cflags --libs stowix) -o list-archive

#include <cstdio>
#include <string>

#include "archive/archive_listing.h"
#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: list-archive ARCHIVE\n");
        return 2;
    }
    ArchiveListing listing;
    try {
        TFileStream in(argv[1], TFileStream::fmOpenRead);
        listing = ListArchive(in);
    } catch (const Exception& e) {
        std::fprintf(stderr, "list-archive: %s: %s\n", argv[1], e.what());
        return 1;
    }
    for (const ListedEntry& e : listing.Entries) {
        const EntryDate d = e.Date();
        // A key only scrambles: "scrambled" entries need it, and so do
        // "locked" ones, whose stored bytes are not scrambled.
        const char* lock = e.Scrambled() ? "scrambled" : e.NeedsKey() ? "locked" : "-";
        std::printf("%-4s %10d %10d  %04d-%02d-%02d %02d:%02d:%02d  %-9s  %s%s\n", e.MethodName.c_str(),
                    static_cast<int>(e.ExpandedSize), static_cast<int>(e.CompressedSize), d.Year, d.Month, d.Day,
                    d.Hour, d.Minute, d.Second, lock, e.PathName().c_str(), e.IsFolder() ? "/" : "");
    }
    if (!listing.Whole()) {
        std::fprintf(stderr, "list-archive: %s: %s\n", argv[1], listing.Problem.c_str());
        return 1;
    }
    return 0;
}
