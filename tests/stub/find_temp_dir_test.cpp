// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/directory_exists.h"
#include "platform/win/environment.h"
#include "stub/find_temp_dir.h"
#include "tests/support/test_support.h"

namespace stowix {

// Checks which folder FindTempDir picks from an environment block, and what DirectoryExists
// accepts as a directory. The first test makes real folders in a scratch directory and runs a
// table of environments against them: a usable TMP wins, then TEMP, then the fixed c:\temp, which
// is expected although the test makes no such folder. The second test covers the directory check
// by itself.
TEST(FindTempDir, ChoosesFromTmpAndTemp) {
    testsupport::ScratchDir dir;
    const std::string a = dir / "a", b = dir / "b", blank = dir / " c";
    ::mkdir(a.c_str(), 0700);
    ::mkdir(b.c_str(), 0700);
    // Never created, so a variable that names it must be passed over.
    const std::string missing = dir / "missing";
    // A folder whose path is longer than a short string: found whole, not
    // cut where another folder's name would end.
    std::string deep = dir.Path();
    // Each turn adds 61 bytes, a slash and 60 letters, so the path ends between 301 and 361 bytes
    // long. mkdir makes one level only, hence the call in every turn.
    while (deep.size() <= 300) {
        deep += "/" + std::string(60, 'd');
        ::mkdir(deep.c_str(), 0700);
    }
    testsupport::WriteFile(dir / "file", std::string("x"));
    struct Case {
        const char* what;
        // Order matters here: of two entries with the same name the later one counts, even when
        // its folder is missing.
        std::vector<std::string> env;
        std::string expected;
    } cases[] = {
        {"TMP wins over TEMP", {"TEMP=" + b, "TMP=" + a}, a},
        {"TMP wins whatever the order", {"TMP=" + a, "TEMP=" + b}, a},
        {"TMP missing, TEMP valid", {"TMP=" + missing, "TEMP=" + b}, b},
        {"TMP a file, not a directory", {"TMP=" + dir / "file", "TEMP=" + b}, b},
        {"MYTMP counts as TMP", {"MYTMP=" + a, "TEMP=" + b}, a},
        {"names match in any case", {"tmp=" + a}, a},
        {"a later entry replaces an earlier", {"TMP=" + a, "TMP=" + missing, "TEMP=" + b}, b},
        {"the value is what follows the first =", {"X=Y TMP=" + a, "TEMP=" + missing}, "c:\\temp"},
        {"blanks around = leave a leading blank", {"TMP = " + a, "TEMP=" + b}, b},
        {"trailing backslash is kept", {"TMP=" + a + "\\"}, a + "\\"},
        {"trailing slash is kept", {"TMP=" + a + "/"}, a + "/"},
        {"no directory at all", {"TMP=" + missing, "TEMP=" + missing}, "c:\\temp"},
        {"empty values", {"TMP=", "TEMP="}, "c:\\temp"},
        {"a path longer than 255 bytes", {"TEMP=" + b, "TMP=" + deep}, deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindTempDir(TEnvironmentBlock(c.env)), c.expected);
    }
    // The blank in front of the value is part of the name: with a directory
    // of that name, "TMP = x" finds it.
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    ::mkdir(" a", 0700);
    // The value " a" is a relative path, so it is found only from inside the scratch directory.
    EXPECT_EQ(FindTempDir(TEnvironmentBlock({"TMP = a"})), " a");
    // The working directory belongs to the whole process; later tests must not inherit the scratch
    // one.
    ASSERT_EQ(::chdir("/"), 0);
}

TEST(FindTempDir, DirectoryTest) {
    testsupport::ScratchDir dir;
    const std::string d = dir / "d";
    ::mkdir(d.c_str(), 0700);
    testsupport::WriteFile(dir / "f", std::string("x"));
    EXPECT_TRUE(DirectoryExists(d));
    EXPECT_TRUE(DirectoryExists(d + "\\"));
    // Something exists under this name, but a plain file is not enough.
    EXPECT_FALSE(DirectoryExists(dir / "f"));
    EXPECT_FALSE(DirectoryExists(dir / "none"));
    EXPECT_FALSE(DirectoryExists(""));
    // A backslash is accepted after a path, but alone it does not stand for the root.
    EXPECT_FALSE(DirectoryExists("\\"));
}

}  // namespace stowix
