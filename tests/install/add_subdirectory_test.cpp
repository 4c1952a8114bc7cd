// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The component added to another project with add_subdirectory
// (tests/install/add_subdirectory): that project's build makes the library
// alone, and the example program built with it expands an archive that the
// tool made.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace testsupport;

TEST(Embedded, AddSubdirectoryBuildsTheLibraryAloneAndTheExampleExpands) {
    ScratchDir scratch;
    const std::string build = scratch / "build";
    RunResult r = RunProgram({STOWIX_TEST_CMAKE, "-S", SourceDir() + "/tests/install/add_subdirectory", "-B", build,
                              "-G", "Ninja", "-DSTOWIX_SOURCE_DIR=" + SourceDir(),
                              std::string("-DCMAKE_CXX_COMPILER=") + STOWIX_TEST_CXX});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;
    // None of the project's own programs, tests or pages is a target there.
    r = RunProgram({STOWIX_TEST_CMAKE, "--build", build, "--target", "help"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    for (const char* name : {"stowix:", "presetup", "stowix_stub", "stowix_man_pages", "archive_core_tests",
                             "bench_codecs", "install:"})
        EXPECT_EQ(r.Stdout.find(name), std::string::npos) << name << " is a target:\n" << r.Stdout;
    EXPECT_NE(r.Stdout.find("stowix_library"), std::string::npos) << r.Stdout;

    r = RunProgram({STOWIX_TEST_CMAKE, "--build", build, "-j", "4"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;

    fs::create_directories(scratch / "tree/sub");
    WriteFile(scratch / "tree/a.txt", TextLike(20000, 1));
    WriteFile(scratch / "tree/sub/b.bin", RandomBytes(3000, 2));
    const std::string archive = scratch / "tree.arc";
    r = RunProgram({StowixPath(), "create", "-m", "lh5", archive, "-C", scratch / "tree", "."});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    r = RunProgram({build + "/expand-archive", archive, scratch / "out"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;
    EXPECT_EQ(ReadFile(scratch / "out/a.txt"), ReadFile(scratch / "tree/a.txt"));
    EXPECT_EQ(ReadFile(scratch / "out/sub/b.bin"), ReadFile(scratch / "tree/sub/b.bin"));
}

}  // namespace stowix
