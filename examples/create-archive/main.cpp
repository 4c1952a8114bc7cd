// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// create-archive [-m METHOD] [-l LEVEL] [-k KEY] [-C DIR] ARCHIVE PATH...:
// writes a stowix archive of the files named, and of everything below the
// folders named, through the library's archive writer. METHOD is none, rle,
// lzh or lh5 (the default); LEVEL is lh5's, 1 fastest to 9 smallest; KEY a
// 32-bit number that scrambles the coded entries (it is no encryption).
// PATHs are taken relative to DIR (default: the current folder) and stored
// as given, "/" becoming the archive's "\"; an absolute one loses its
// leading "/". On failure the archive is removed. Built against an installed stowix with CMakeLists.txt
// here, or with pkg-config:
//   g++ main.cpp $(pkg-config --cflags --libs stowix) -o create-archive

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/method_names.h"
#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;
namespace fs = std::filesystem;

namespace {
int Usage() {
    std::fprintf(stderr, "usage: create-archive [-m none|rle|lzh|lh5] [-l LEVEL] [-k KEY] [-C DIR] ARCHIVE PATH...\n");
    return 2;
}

// The stored name of a relative host path: "\" between folders.
std::string StoredName(const fs::path& path) {
    std::string name = path.lexically_normal().relative_path().generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// A file, or a folder that holds nothing, to be added.
struct Source {
    fs::path Path;
    bool Folder = false;
    bool Empty = false;
};

// The file at path, or everything below the folder at path in name order
// (a folder that holds nothing becomes a folder entry).
void Collect(const fs::path& path, std::vector<Source>& sources) {
    if (!fs::is_directory(path)) {
        sources.push_back({path, false, fs::exists(path) && fs::file_size(path) == 0});
        return;
    }
    std::vector<fs::path> inside;
    for (const auto& entry : fs::directory_iterator(path)) inside.push_back(entry.path());
    std::sort(inside.begin(), inside.end());
    if (inside.empty()) sources.push_back({path, true, true});
    for (const fs::path& p : inside) Collect(p, sources);
}

void Add(TArchiveWriter& writer, const Source& source, uint8_t method) {
    if (source.Folder) {
        writer.AddFolder(source.Path.string(), StoredName(source.Path));
        std::printf("%s/\n", source.Path.generic_string().c_str());
        return;
    }
    const TWriterEntry e = writer.AddFile(source.Path.string(), StoredName(source.Path), method);
    std::printf("%s %d -> %d%s\n", source.Path.generic_string().c_str(), static_cast<int>(e.ExpandedSize),
                static_cast<int>(e.CompressedSize), e.StoredInstead ? " (stored)" : "");
}
}  // namespace

int main(int argc, char** argv) {
    uint8_t method = MethodLH5;
    TStowix component;
    fs::path dir = ".";
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "-m") {
            const auto m = MethodOfName(value);
            if (!m || *m == MethodCustom) return Usage();
            method = *m;
        } else if (option == "-l") {
            const auto levels = LevelsOfMethod(MethodLH5);
            component.CompressionLevel = std::atoi(value.c_str());
            if (component.CompressionLevel < levels->Lowest || component.CompressionLevel > levels->Highest)
                return Usage();
        } else if (option == "-C") {
            dir = value;
        } else if (option == "-k") {
            component.Key = static_cast<int32_t>(std::strtoul(value.c_str(), nullptr, 0));
        } else {
            return Usage();
        }
    }
    if (argc - i < 2) return Usage();
    try {
        const std::string archive = fs::absolute(argv[i]).string();
        fs::current_path(dir);
        TFileStream out(archive, TFileStream::fmCreate);
        try {
            TArchiveWriter writer(component, out, method);
            std::vector<Source> sources;
            for (int p = i + 1; p < argc; ++p) Collect(argv[p], sources);
            // Entries without data go first: readers stop once the entries
            // hold the archive's total size, so any behind the last entry
            // with data would never be seen.
            std::stable_partition(sources.begin(), sources.end(), [](const Source& s) { return s.Empty; });
            for (const Source& source : sources) Add(writer, source, method);
            writer.Finish();
        } catch (...) {
            fs::remove(archive);  // nothing half-written stays
            throw;
        }
    } catch (const std::exception& e) {  // the library's Exception, or the file system's error
        std::fprintf(stderr, "create-archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
