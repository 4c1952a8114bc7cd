// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "platform/dos/dos_path.h"
#include "platform/win/module.h"

namespace stowix {

// Checks the name's DOS form first, then converts it back and compares it with what the kernel
// reports for this process.
TEST(Module, OwnFileNameIsADosPathOfTheRunningExecutable) {
    ShortString name = GetModuleFileName();
    ASSERT_GE(name.size(), 3u);
    EXPECT_EQ(name.view().substr(0, 3), "C:\\");
    EXPECT_EQ(name.view().find('/'), std::string_view::npos);
    char buf[PATH_MAX + 1];
    // readlink writes no terminating zero, so the string below is built from the returned length
    // n.
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    ASSERT_GT(n, 0);
    EXPECT_EQ(DosToHostPath(name), std::string(buf, static_cast<std::size_t>(n)));
}

TEST(Module, KernelOffersTheThirtyTwoBitInterface) {
    EXPECT_NE(GetProcAddress(GetModuleHandle("KERNEL"), "GetVersionEx"), nullptr);
    // Module names match in either case.
    EXPECT_NE(GetProcAddress(GetModuleHandle("kernel"), "GetVersionEx"), nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandle("KERNEL"), "NoSuchCall"), nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandle("USER"), "GetVersionEx"), nullptr);
    EXPECT_EQ(GetModuleHandle("NOSUCH"), 0);
    // The 0 that an unknown module yields can be passed on and gives null.
    EXPECT_EQ(GetProcAddress(0, "GetVersionEx"), nullptr);
}

TEST(Module, LongHostPathsHaveNoDosForm) {
    EXPECT_EQ(HostToDosPath("/a/b"), "C:\\a\\b");
    // With the drive this would be 303 characters; the result is empty, not a shortened path.
    EXPECT_TRUE(HostToDosPath("/" + std::string(300, 'x')).empty());
}

}  // namespace stowix
