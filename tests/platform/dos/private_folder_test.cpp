// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/held_folder.h"
#include "platform/dos/private_folder.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using testsupport::WriteFile;

TEST(PrivateFolder, FreshOwnerOnlyFolders) {
    ScratchDir dir;
    const std::string a = MakePrivateFolder(dir.Path().string() + "/", "run.");
    const std::string b = MakePrivateFolder(dir.Path().string(), "run.");
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), dir.Path());
    EXPECT_EQ(fs::path(a).filename().string().rfind("run.", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::lstat(a.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_THROW(MakePrivateFolder(dir / "missing", "run."), Exception);
}

TEST(PrivateFolder, RemovalTakesEverythingAndFollowsNoLink) {
    ScratchDir dir;
    const std::string outside = dir / "outside";
    fs::create_directories(outside + "/inner");
    WriteFile(outside + "/keep.txt", std::string("keep"));
    const std::string f = MakePrivateFolder(dir.Path().string(), "run.");
    fs::create_directories(f + "/a/b/c");
    WriteFile(f + "/a/b/c/file", std::string("x"));
    fs::create_directory_symlink(outside, f + "/a/dirlink");
    fs::create_symlink(outside + "/keep.txt", f + "/filelink");
    ::mkfifo((f + "/fifo").c_str(), 0600);
    ::chmod((f + "/a/b").c_str(), 0500);  // read-only folder of its owner
    EXPECT_TRUE(RemoveFolderTree(f));
    EXPECT_FALSE(fs::exists(fs::symlink_status(f)));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    EXPECT_TRUE(fs::is_directory(outside + "/inner"));
    // A missing folder is nothing to remove; a link in its place is not
    // followed.
    EXPECT_TRUE(RemoveFolderTree(f));
    fs::create_directory_symlink(outside, dir / "link");
    EXPECT_FALSE(RemoveFolderTree(dir / "link"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    // The contents only: the folder stays.
    const std::string g = MakePrivateFolder(dir.Path().string(), "run.");
    WriteFile(g + "/x", std::string("x"));
    EXPECT_TRUE(RemoveFolderContents(g));
    EXPECT_TRUE(fs::is_empty(g));
}

// A held folder is emptied after it was listed (IsEmpty), as a --target
// folder is for an elevated restart: the listing's position is not the
// removal's.
TEST(PrivateFolder, AHeldFolderEmptiesAfterItWasListed) {
    ScratchDir dir;
    const std::string target = dir / "target";
    THeldFolder held;
    TFolderRefusal why;
    ASSERT_TRUE(THeldFolder::Open(target, true, held, why)) << why.Text;
    EXPECT_TRUE(held.IsEmpty());
    fs::create_directories(target + "/sub");
    WriteFile(target + "/a.txt", std::string("a"));
    WriteFile(target + "/sub/b.txt", std::string("b"));
    EXPECT_FALSE(held.IsEmpty());
    EXPECT_TRUE(held.RemoveContents());
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_TRUE(held.IsEmpty());
}

}  // namespace stowix
