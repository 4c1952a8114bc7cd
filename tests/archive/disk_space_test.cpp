// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The space check and a full disk, on a small tmpfs mounted for the test.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/stowix.h"
#include "tests/archive/archive_builder.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace archivetest;
using testsupport::ReadFile;

namespace {

// Each test gets its own 2 MiB tmpfs, mounted inside the scratch folder and set as the expander's
// target, so running out of space is quick and leaves the host's disk alone. SetUp skips the test
// when it cannot mount; TearDown still runs then, so mounted_ tells it whether there is anything
// to detach.
class SmallDisk : public ::testing::Test {
protected:
    static constexpr int64_t DiskSize = 2 << 20;

    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        mnt_ = dir_ / "mnt";
        fs::create_directory(mnt_);
        if (::mount("tmpfs", mnt_.c_str(), "tmpfs", 0, "size=2m,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted_ = true;
        c.SetTargetPath(mnt_);
    }
    void TearDown() override {
        // MNT_DETACH takes the mount out of the tree even if a file on it is still open, where a
        // plain unmount would fail as busy.
        if (mounted_) ::umount2(mnt_.c_str(), MNT_DETACH);
    }
    std::string at(const std::string& name) const { return mnt_ + "/" + name; }
    void Expand(const Bytes& archive) {
        TMemoryStream s(archive);
        c.ExpandFromStream(s, nullptr);
    }

    testsupport::ScratchDir dir_;
    std::string mnt_;
    bool mounted_ = false;
    TStowix c;
};

}  // namespace

TEST_F(SmallDisk, SpaceCheckRefusesBeforeWriting) {
    c.CheckSpaceBeforeExpand = true;
    Built b = Build({{"small.txt", Bytes(1000, 's')}, {"big.bin", Bytes(3 << 20, 'b')}});
    try {
        Expand(b.Archive);
        ADD_FAILURE() << "expanded";
    } catch (const EInsufficientDiskSpace& e) {
        EXPECT_EQ(e.Message(), "Not enough disk space to expand " + c.TargetPath() + "big.bin");
    }
    // Space is checked entry by entry, not for the whole archive up front: the 1000 bytes fit and
    // are written before the 3 MiB entry is refused.
    EXPECT_EQ(ReadFile(at("small.txt")), Bytes(1000, 's'));
    EXPECT_FALSE(fs::exists(at("big.bin")));
}

TEST_F(SmallDisk, ExistingTargetFileCountsAsFreeSpace) {
    c.CheckSpaceBeforeExpand = true;
    const Bytes data(1400 << 10, 'n');
    Built b = Build({{"data.bin", data}});
    // 1200 of 2048 KiB are taken, which leaves about 848 for an entry of 1400. After the rename
    // below, the old file's 1200 count again, giving about 2048.
    testsupport::WriteFile(at("other.bin"), Bytes(1200 << 10, 'o'));
    EXPECT_THROW(Expand(b.Archive), EInsufficientDiskSpace);
    EXPECT_FALSE(fs::exists(at("data.bin")));
    // The same bytes at the target name itself will be replaced: that fits.
    fs::rename(at("other.bin"), at("data.bin"));
    Expand(b.Archive);
    EXPECT_EQ(ReadFile(at("data.bin")), data);
}

TEST_F(SmallDisk, FullDiskMidwayRaisesAndKeepsEarlierFiles) {
    Built b = Build({{"first.txt", Bytes(300 << 10, 'f')},
                     {"huge.bin", testsupport::RandomBytes(3 << 20, 4), MethodStored},
                     {"never.txt", Bytes(10, 'n')}});
    // With no space check asked for, the failure comes from a write once the disk is full.
    EXPECT_THROW(Expand(b.Archive), EWriteError);
    EXPECT_EQ(ReadFile(at("first.txt")), Bytes(300 << 10, 'f'));
    // The file being written when the disk filled up stays behind, and the walk ends there.
    EXPECT_TRUE(fs::exists(at("huge.bin")));
    EXPECT_FALSE(fs::exists(at("never.txt")));

    // The same through a codec's output blocks.
    fs::remove(at("huge.bin"));
    // A long run of one byte packs small, so only the decoded output can fill the disk.
    Built r = Build({{"runs.bin", Bytes(3 << 20, 'r'), MethodRLE}});
    EXPECT_THROW(Expand(r.Archive), EWriteError);
    EXPECT_EQ(ReadFile(at("first.txt")), Bytes(300 << 10, 'f'));
}

}  // namespace stowix
