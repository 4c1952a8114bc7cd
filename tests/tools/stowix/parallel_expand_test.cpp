// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// stowix extract -j N and test -j N: any number of threads gives the files,
// dates, modes, messages and exit status of one thread, in archive order.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "archive/archive_writer.h"
#include "archive/methods.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Every file and folder below root with what a user sees of it: the bytes,
// the modification time, the mode.
struct Seen {
    bool Folder = false;
    Bytes Data;
    long long MTime = 0;
    unsigned Mode = 0;
};

std::map<std::string, Seen> TreeBelow(const std::string& root) {
    std::map<std::string, Seen> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
        Seen s;
        s.Folder = S_ISDIR(st.st_mode);
        if (!s.Folder) {
            s.Data = ReadFile(e.path().string());
            s.MTime = st.st_mtime;  // a folder's changes with every file made in it
        }
        s.Mode = st.st_mode;
        out[fs::relative(e.path(), root).string()] = std::move(s);
    }
    return out;
}

// A tree of many files of every kind: nested folders, an empty folder,
// empty files, text, noise, a read-only file, an executable one.
void MakeManyFiles(const std::string& root) {
    for (int f = 0; f < 12; ++f) {
        const std::string dir = root + "/part" + std::to_string(f) + (f % 3 ? "/sub" : "");
        fs::create_directories(dir);
        for (int i = 0; i < 40; ++i) {
            const std::size_t n = static_cast<std::size_t>((i * 7919 + f * 104729) % 60000);
            const uint32_t seed = static_cast<uint32_t>(f * 100 + i);
            WriteFile(dir + "/file" + std::to_string(i) + ".txt", i % 5 == 0 ? RandomBytes(n, seed) : TextLike(n, seed));
        }
    }
    fs::create_directories(root + "/part3/empty/deeper");
    WriteFile(root + "/big.txt", TextLike(3 << 20, 77));
    WriteFile(root + "/part1/read only", TextLike(999, 78));
    fs::permissions(root + "/part1/read only", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    WriteFile(root + "/part2/run.sh", std::string("#!/bin/sh\necho hi\n"));
    fs::permissions(root + "/part2/run.sh", fs::perms::owner_exec, fs::perm_options::add);
}

// b holds what a holds, each file as it is there.
void ExpectSameTree(const std::map<std::string, Seen>& a, const std::map<std::string, Seen>& b) {
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, seen] : a) {
        auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name;
        EXPECT_EQ(it->second.Folder, seen.Folder) << name;
        EXPECT_TRUE(it->second.Data == seen.Data) << name;
        EXPECT_EQ(it->second.MTime, seen.MTime) << name;
        EXPECT_EQ(it->second.Mode, seen.Mode) << name;
    }
}

struct FixtureEntry {
    std::string Name;
    Bytes Data;
    uint8_t Method;
    int32_t Date;
};

// An archive of entries as given; the entries named in damaged get a byte
// of their coded data changed.
Bytes MakeArchive(const std::vector<FixtureEntry>& entries, const std::vector<std::string>& damaged) {
    TStowix c;
    TMemoryStream mem;
    TArchiveWriter w(c, mem, MethodLH5);
    std::vector<std::size_t> spoil;
    for (const auto& e : entries) {
        TMemoryStream src(e.Data);
        const auto before = static_cast<std::size_t>(mem.Position());
        w.AddStream(src, src.Size(), e.Name, e.Method, e.Date, 0x20);
        const auto after = static_cast<std::size_t>(mem.Position());
        if (std::find(damaged.begin(), damaged.end(), e.Name) != damaged.end())
            spoil.push_back(before + (after - before) * 3 / 4);
    }
    w.Finish();
    Bytes b = mem.Bytes();
    for (std::size_t at : spoil) b[at] ^= 0x5A;
    return b;
}

const std::vector<std::string> kJobs = {"1", "4", "8"};

// What a run printed, with the folder it wrote in (which differs from run
// to run) named DIR.
std::string Said(std::string text, const std::string& dir) {
    for (auto at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
        text.replace(at, dir.size(), "DIR");
    return text;
}

}  // namespace

TEST(ParallelExpand, ExtractGivesTheSameTreeAndLinesOnAnyNumberOfThreads) {
    ScratchDir d;
    MakeManyFiles(d / "tree");
    for (const char* method : {"lh5", "lzh"}) {
        SCOPED_TRACE(method);
        const std::string a = d / (std::string(method) + ".stx");
        ASSERT_EQ(Stowix({"create", "-q", "-m", method, "-C", d / "", a, "tree"}).ExitStatus, 0);
        std::map<std::string, Seen> first;
        std::string firstOut;
        for (const auto& j : kJobs) {
            SCOPED_TRACE("-j " + j);
            const std::string out = d / (std::string(method) + "-x" + j);
            RunResult r = Stowix({"extract", "-v", "-j", j, "-C", out, a});
            ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
            EXPECT_EQ(r.Stderr, "");
            const auto tree = TreeBelow(out);
            if (j == "1") {
                first = tree;
                firstOut = r.Stdout;
                EXPECT_EQ(TreeBelow(d / "tree").size(), tree.size() - 1);  // "tree" itself
                EXPECT_TRUE(fs::is_directory(out + "/tree/part3/empty/deeper"));
                continue;
            }
            EXPECT_EQ(r.Stdout, firstOut);
            ExpectSameTree(first, tree);
        }
        // test on any number of threads: the same summary.
        std::string firstTest;
        for (const auto& j : kJobs) {
            RunResult t = Stowix({"test", "-v", "-j", j, a});
            EXPECT_EQ(t.ExitStatus, 0) << t.Stderr;
            if (j == "1") firstTest = t.Stdout;
            EXPECT_EQ(t.Stdout, firstTest) << j;
        }
    }
}

// One name twice (the last copy wins, as on one thread; with
// --keep-old-files the first stays), damaged entries in the middle (their errors in their
// places, the rest written, exit 1), and --keep-old-files (a file there
// before is kept).
TEST(ParallelExpand, DuplicatesDamageAndKeptFilesAsOnOneThread) {
    ScratchDir d;
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 60; ++i) {
        const auto seed = static_cast<uint32_t>(i);
        entries.push_back({"dir" + std::to_string(i % 4) + "\\f" + std::to_string(i),
                           TextLike(static_cast<std::size_t>(1000 + i * 997), seed), i % 3 ? MethodLH5 : MethodLZH,
                           0x2D4E6B2F + ((i % 14) << 16)});  // day 14 to 27
        if (i == 20) entries.push_back({"twice.txt", TextLike(50000, 500), MethodLH5, 0x2B3C4D4E});
        if (i == 30) entries.push_back({"damaged.txt", TextLike(80000, 501), MethodLH5, 0x2B3C4D4E});
        if (i == 40) entries.push_back({"twice.txt", TextLike(30000, 502), MethodLZH, 0x2C3C4D4E});
        if (i == 45) entries.push_back({"dir1\\damaged too", TextLike(40000, 503), MethodLZH, 0x2B3C4D4E});
    }
    const std::string a = d / "a.stx";
    WriteFile(a, MakeArchive(entries, {"damaged.txt", "dir1\\damaged too"}));

    RunResult firstX, firstKeep, firstTest;
    std::map<std::string, Seen> firstTree, firstKeepTree;
    for (const auto& j : kJobs) {
        SCOPED_TRACE("-j " + j);
        const std::string out = d / ("x" + j);
        RunResult r = Stowix({"extract", "-v", "-j", j, "-C", out, a});
        EXPECT_EQ(r.ExitStatus, 1);
        const auto tree = TreeBelow(out);
        EXPECT_EQ(ReadFile(out + "/twice.txt"), TextLike(30000, 502));
        EXPECT_FALSE(fs::exists(out + "/damaged.txt"));
        EXPECT_FALSE(fs::exists(out + "/dir1/damaged too"));
        EXPECT_TRUE(fs::exists(out + "/dir3/f59"));

        // --keep-old-files into a folder that holds one file already.
        const std::string keep = d / ("k" + j);
        fs::create_directories(keep + "/dir2");
        WriteFile(keep + "/dir2/f2", std::string("mine"));
        RunResult k = Stowix({"extract", "-j", j, "--keep-old-files", "-C", keep, a});
        EXPECT_EQ(k.ExitStatus, 1);
        EXPECT_EQ(ReadFile(keep + "/twice.txt"), TextLike(50000, 500));
        EXPECT_EQ(ReadFile(keep + "/dir2/f2"), Bytes({'m', 'i', 'n', 'e'}));

        RunResult t = Stowix({"test", "-j", j, a});
        EXPECT_EQ(t.ExitStatus, 1);
        if (j == "1") {
            firstX = r, firstKeep = k, firstTest = t;
            firstTree = tree, firstKeepTree = TreeBelow(keep);
            // The errors name the damaged entries in archive order.
            const auto one = r.Stderr.find("\"damaged.txt\""), two = r.Stderr.find("\"dir1/damaged too\"");
            EXPECT_NE(one, std::string::npos) << r.Stderr;
            EXPECT_NE(two, std::string::npos) << r.Stderr;
            EXPECT_LT(one, two);
            EXPECT_EQ(r.Stderr.find("was written to that file already"), std::string::npos) << r.Stderr;
            EXPECT_NE(k.Stdout.find("kept the existing"), std::string::npos) << k.Stdout;
            EXPECT_NE(t.Stderr.find("\"damaged.txt\""), std::string::npos) << t.Stderr;
            continue;
        }
        EXPECT_EQ(Said(r.Stdout, out), Said(firstX.Stdout, d / "x1"));
        EXPECT_EQ(Said(r.Stderr, out), Said(firstX.Stderr, d / "x1"));
        EXPECT_EQ(Said(k.Stdout, keep), Said(firstKeep.Stdout, d / "k1"));
        EXPECT_EQ(Said(k.Stderr, keep), Said(firstKeep.Stderr, d / "k1"));
        EXPECT_EQ(t.Stdout, firstTest.Stdout);
        EXPECT_EQ(t.Stderr, firstTest.Stderr);
        ExpectSameTree(firstTree, tree);
        auto keptTree = TreeBelow(keep);
        keptTree["dir2/f2"].MTime = firstKeepTree["dir2/f2"].MTime;  // the test wrote it, at its own time
        ExpectSameTree(firstKeepTree, keptTree);
        // nothing left at a scratch name
        for (const auto& [name, seen] : tree) EXPECT_EQ(name.find(".stowix-partial"), std::string::npos) << name;
    }
}

TEST(ParallelExpand, BadThreadCountsAreUsageErrors) {
    ScratchDir d;
    WriteFile(d / "in.txt", TextLike(100, 1));
    ASSERT_EQ(Stowix({"create", "-q", d / "a.stx", d / "in.txt"}).ExitStatus, 0);
    for (const std::string cmd : {"extract", "test"})
        for (const char* bad : {"0", "-1", "many", "5000"}) {
            RunResult r = Stowix({cmd, "-j", bad, "-C", d / "x", d / "a.stx"});
            if (cmd == "test") r = Stowix({cmd, "-j", bad, d / "a.stx"});
            EXPECT_EQ(r.ExitStatus, 2) << cmd << " " << bad << r.Stderr;
        }
}

}  // namespace stowix
