// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The folder the tool makes a scratch file in, for each host's paths.

#include <gtest/gtest.h>

#include "tools/stowix/path_folder.h"

namespace stowix {

TEST(FolderOfPath, BesideTheFileByEachHostsRules) {
    struct Case {
        const char* path;
        const char* posix;
        const char* windows;
    };
    const Case cases[] = {
        {"out.bin", ".", "."},
        {"dir/out.bin", "dir", "dir"},
        {"/out.bin", "/", "/"},
        {"/a/b/out.bin", "/a/b", "/a/b"},
        {"dir\\out.bin", ".", "dir"},  // a backslash is part of a POSIX name
        {"a/b\\out.bin", "a", "a/b"},
        {"\\out.bin", ".", "\\"},
        {"C:\\out.bin", ".", "C:\\"},
        {"C:/out.bin", "C:", "C:/"},
        {"c:\\dir\\out.bin", ".", "c:\\dir"},
        {"C:out.bin", ".", "C:."},  // drive C's current folder, not this one
        {"C:dir\\out.bin", ".", "C:dir"},
        {"\\\\server\\share\\out.bin", ".", "\\\\server\\share"},
        {"1:out.bin", ".", "."},  // no drive letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderOfPath(c.path, PathStyle::Posix), c.posix);
        EXPECT_EQ(FolderOfPath(c.path, PathStyle::Windows), c.windows);
    }
}

}  // namespace stowix
