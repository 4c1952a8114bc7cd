// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Stored entries keep their byte sum in the archive, and the tool checks it:
// a flipped byte in a stored entry fails `test` and `extract` alike.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace testsupport;

TEST(StoredSums, FlippedByteInAStoredEntryFailsTestAndExtract) {
    ScratchDir d;
    const Bytes data = TextLike(3000, 7);
    WriteFile(d / "file.txt", data);
    const std::string archive = d / "a.stx";
    ASSERT_EQ(Stowix({"create", "-m", "none", archive, d / "file.txt"}).ExitStatus, 0);
    EXPECT_EQ(Stowix({"test", archive}).ExitStatus, 0);

    Bytes damaged = ReadFile(archive);
    damaged[damaged.size() - 100] ^= 0x01;   // inside the stored data
    WriteFile(archive, damaged);
    const RunResult t = Stowix({"test", archive});
    EXPECT_EQ(t.ExitStatus, 1);
    EXPECT_NE(t.Stderr.find("Bad checksum"), std::string::npos) << t.Stderr;
    fs::create_directory(d / "out");
    const RunResult x = Stowix({"extract", "--mkdirs", "-C", d / "out", archive});
    EXPECT_EQ(x.ExitStatus, 1);
    EXPECT_NE(x.Stderr.find("Bad checksum"), std::string::npos) << x.Stderr;
}

}  // namespace stowix
