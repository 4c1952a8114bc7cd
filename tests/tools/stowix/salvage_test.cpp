// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// An archive cut short, as tar users expect it: list, test and extract (one
// thread, several, standard input) handle every entry whose data are whole,
// byte for byte, then one line says where the cut falls and the status is 1;
// nothing half-written stays. A setup stub that carries such an archive
// behaves the same, and its own --list, --check and --extract give the line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "archive/archive_walk.h"
#include "archive/archive_writer.h"
#include "archive/stowix.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Every file below root (relative path -> bytes), hidden ones and scratch
// files too; folders are not listed.
std::map<std::string, Bytes> FilesBelow(const std::string& root) {
    std::map<std::string, Bytes> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) out[fs::relative(e.path(), root).string()] = ReadFile(e.path().string());
    return out;
}

struct Stored {
    const char* name;  // as stored
    const char* shown;  // as the tool shows and writes it
    Bytes data;
    uint8_t method;
};

// An lh5 entry, a stored one in a folder, and a second lh5 entry; where each
// header and each entry's data begin.
struct Archive {
    std::vector<Stored> Entries;
    Bytes File;
    std::vector<int64_t> HeaderAt, DataAt, StoredSize;
    int32_t Total = 0;
};

Archive ThreeEntries() {
    Archive a;
    a.Entries = {{"first.txt", "first.txt", TextLike(20000, 1), MethodLH5},
                 {"dir\\stored.bin", "dir/stored.bin", RandomBytes(5000, 2), MethodStored},
                 {"dir\\third.txt", "dir/third.txt", TextLike(8000, 3), MethodLH5}};
    TStowix c;
    TMemoryStream mem;
    {
        TArchiveWriter w(c, mem, MethodLZH);
        for (const Stored& e : a.Entries) {
            TMemoryStream src(e.data);
            w.AddStream(src, src.Size(), e.name, e.method, 0x5A9A6000, 0x20);
        }
        w.Finish();
        a.Total = w.TotalSize();
    }
    a.File = mem.Bytes();
    TMemoryStream s(a.File);
    ArchiveWalk walk(c, s);
    WalkedEntry e;
    while (walk.Next(e)) {
        a.HeaderAt.push_back(e.HeaderOffset);
        a.DataAt.push_back(e.DataOffset);
        a.StoredSize.push_back(e.StoredBytes());
        walk.Count(e);
        walk.SkipData(e);
    }
    return a;
}

std::string N(int64_t n) { return std::to_string(n); }

// Where a cut falls, how many entries stay whole, and the line that says so.
struct Cut {
    std::string what;
    int64_t keep;
    std::size_t whole;
    std::string line;
};

std::vector<Cut> CutsOf(const Archive& a) {
    const int64_t fixed = TEntryHeader::Size;
    return {
        {"inside the first header", a.HeaderAt[0] + 7, 0, "archive cut short in the header of entry 1: 7 of 25 bytes"},
        {"inside the first entry's lh5 stream", a.DataAt[0] + 100, 0,
         "archive cut short at entry \"first.txt\": 100 of " + N(a.StoredSize[0]) + " bytes"},
        {"between the first and the second", a.HeaderAt[1], 1,
         "archive cut short after entry 1 (\"first.txt\"): its entries hold 20000 of the " + N(a.Total) +
             " bytes its header gives"},
        {"inside the second header", a.HeaderAt[1] + 10, 1,
         "archive cut short in the header of entry 2 (after \"first.txt\"): 10 of 25 bytes"},
        {"inside the second's name", a.HeaderAt[1] + fixed + 3, 1,
         "archive cut short in the header of entry 2 (after \"first.txt\"): " + N(fixed + 3) + " of " +
             N(fixed + 14) + " bytes"},
        {"inside the stored entry's data", a.DataAt[1] + 1234, 1,
         "archive cut short at entry \"dir/stored.bin\": 1234 of 5000 bytes"},
        {"inside the last entry's lh5 stream", static_cast<int64_t>(a.File.size()) - 1, 2,
         "archive cut short at entry \"dir/third.txt\": " + N(a.StoredSize[2] - 1) + " of " + N(a.StoredSize[2]) +
             " bytes"},
    };
}

class Salvage : public ::testing::Test {
protected:
    void SetUp() override { a = ThreeEntries(); }
    // The whole entries as files below the output folder.
    std::map<std::string, Bytes> WholeFiles(std::size_t whole) const {
        std::map<std::string, Bytes> files;
        for (std::size_t i = 0; i < whole; ++i) files[a.Entries[i].shown] = a.Entries[i].data;
        return files;
    }
    ScratchDir d;
    Archive a;
};

}  // namespace

TEST_F(Salvage, WholeEntriesComeOutAndTheCutIsOneLine) {
    const std::string path = d / "cut.stx";
    for (const Cut& k : CutsOf(a)) {
        SCOPED_TRACE(k.what);
        WriteFile(path, Bytes(a.File.begin(), a.File.begin() + k.keep));
        const std::string said = "stowix: " + path + ": " + k.line + "\n";

        RunResult names = Stowix({"list", "--names", path});
        EXPECT_EQ(names.ExitStatus, 1);
        std::string expected;
        for (std::size_t i = 0; i < k.whole; ++i) expected += std::string(a.Entries[i].shown) + "\n";
        EXPECT_EQ(names.Stdout, expected);
        EXPECT_EQ(names.Stderr, said);
        RunResult table = Stowix({"list", "-v", path});
        EXPECT_EQ(table.ExitStatus, 1);
        EXPECT_TRUE(Has(table.Stdout, N(k.whole) + (k.whole == 1 ? " entry," : " entries,"))) << table.Stdout;
        EXPECT_EQ(table.Stderr, said);
        EXPECT_EQ(Stowix({"list", "-q", path}).Stderr, said);

        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(std::string("-j ") + jobs);
            RunResult t = Stowix({"test", "-v", "-j", jobs, path});
            EXPECT_EQ(t.ExitStatus, 1);
            EXPECT_EQ(t.Stderr, said);
            EXPECT_EQ(std::count(t.Stdout.begin(), t.Stdout.end(), '\n'), static_cast<long>(k.whole)) << t.Stdout;
            EXPECT_FALSE(Has(t.Stdout, "OK,")) << t.Stdout;

            const std::string out = d / "out";
            fs::remove_all(out);
            RunResult x = Stowix({"extract", "-j", jobs, "-C", out, path});
            EXPECT_EQ(x.ExitStatus, 1);
            EXPECT_EQ(x.Stderr, said);
            EXPECT_EQ(FilesBelow(out), WholeFiles(k.whole));  // byte for byte, nothing else
        }
        // Standard input is copied and read the same way.
        const std::string cut = Text(Bytes(a.File.begin(), a.File.begin() + k.keep));
        RunResult piped = Stowix({"list", "--names", "-"}, cut);
        EXPECT_EQ(piped.Stdout, expected);
        EXPECT_EQ(piped.Stderr, "stowix: standard input: " + k.line + "\n");
        const std::string out = d / "piped";
        fs::remove_all(out);
        RunResult x = Stowix({"extract", "-C", out, "-"}, cut);
        EXPECT_EQ(x.ExitStatus, 1);
        EXPECT_EQ(FilesBelow(out), WholeFiles(k.whole));
    }
    // The whole archive still passes everywhere.
    WriteFile(path, a.File);
    EXPECT_EQ(Stowix({"list", path}).ExitStatus, 0);
    EXPECT_EQ(Stowix({"test", path}).ExitStatus, 0);
    EXPECT_EQ(Stowix({"extract", "-C", d / "all", path}).ExitStatus, 0);
    EXPECT_EQ(FilesBelow(d / "all"), WholeFiles(3));
}

// The entry cut short is never begun: the file it would replace stays as
// it was, no scratch file is left, and a NAME that picks it is answered by
// the cut's line rather than "not in the archive".
TEST_F(Salvage, TheEntryCutShortLeavesTheOldFileAlone) {
    const std::string path = d / "cut.stx", out = d / "out";
    WriteFile(path, Bytes(a.File.begin(), a.File.begin() + a.DataAt[1] + 1234));
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        fs::remove_all(out);
        fs::create_directories(out + "/dir");
        WriteFile(out + "/dir/stored.bin", std::string("old\n"));
        RunResult x = Stowix({"extract", "-j", jobs, "-C", out, path});
        EXPECT_EQ(x.ExitStatus, 1);
        std::map<std::string, Bytes> files = WholeFiles(1);
        files["dir/stored.bin"] = FromString("old\n");
        EXPECT_EQ(FilesBelow(out), files);

        RunResult named = Stowix({"extract", "-j", jobs, "-C", out, path, "dir/stored.bin", "*.txt"});
        EXPECT_EQ(named.ExitStatus, 1);
        EXPECT_EQ(named.Stderr,
                  "stowix: " + path + ": archive cut short at entry \"dir/stored.bin\": 1234 of 5000 bytes\n");
        EXPECT_EQ(FilesBelow(out), files);
    }
    RunResult listed = Stowix({"list", path, "dir/stored.bin"});
    EXPECT_EQ(listed.ExitStatus, 1);
    EXPECT_FALSE(Has(listed.Stderr, "not in the archive")) << listed.Stderr;
    // A NAME that picks nothing, whole or cut, is still one.
    EXPECT_TRUE(Has(Stowix({"list", path, "none"}).Stderr, "not in the archive: none"));
}

// The name in the line is shown as every name the tool prints: a control
// byte stored in it cannot act on the terminal.
TEST(SalvageName, TheCutEntrysNameIsShownEscaped) {
    ScratchDir d;
    TStowix c;
    TMemoryStream mem;
    {
        TArchiveWriter w(c, mem, MethodLZH);
        TMemoryStream src(TextLike(4000, 7));
        w.AddStream(src, src.Size(), "title\x1B]0;x\x07.txt", MethodLH5, 0x5A9A6000, 0x20);
        w.Finish();
    }
    Bytes cut = mem.Bytes();
    cut.resize(cut.size() - 10);
    WriteFile(d / "a.stx", cut);
    for (const char* command : {"list", "test", "extract"}) {
        SCOPED_TRACE(command);
        RunResult r = Stowix({command, d / "a.stx"});
        EXPECT_EQ(r.ExitStatus, 1);
        EXPECT_TRUE(Has(r.Stderr, "archive cut short at entry \"title\\x1B]0;x\\x07.txt\": ")) << r.Stderr;
        EXPECT_FALSE(Has(r.Stderr, "\x1B")) << r.Stderr;
    }
}

// A stub whose archive is cut short: stowix reads it as it reads the archive,
// and the stub's own --list and --check name the same cut; --extract, which
// writes a payload whole or not at all, refuses it with that line.
TEST_F(Salvage, AStubWhoseArchiveIsCutShort) {
    const std::string image = BinDir() + "/presetup-tty";
    if (!PackableImage(image)) GTEST_SKIP() << "this build's stub is too large to carry a payload";
    Archive s;
    s.Entries = {{"oxa_s32.exe", "oxa_s32.exe", FromString("#!/bin/sh\nexit 0\n"), MethodStored},
                 {"two.txt", "two.txt", TextLike(9000, 6), MethodLH5},
                 {"big.txt", "big.txt", TextLike(30000, 5), MethodLH5}};
    {
        TStowix c;
        TMemoryStream mem;
        TArchiveWriter w(c, mem, MethodLZH);
        for (const Stored& e : s.Entries) {
            TMemoryStream src(e.data);
            w.AddStream(src, src.Size(), e.name, e.method, 0x5A9A6000, 0x20);
        }
        w.Finish();
        s.File = mem.Bytes();
    }
    const std::string arc = d / "cut.stx", stub = d / "setup";
    s.File.resize(s.File.size() - 1000);
    WriteFile(arc, s.File);
    WriteFile(d / "data", std::string("data"));
    RunResult p = Stowix({"pack", "--force", "-o", stub, "--archive", arc, "--data", d / "data", "--stub", image});
    ASSERT_EQ(p.ExitStatus, 0) << p.Stderr;
    EXPECT_TRUE(Has(p.Stderr, "archive cut short at entry \"big.txt\"")) << p.Stderr;

    const std::string cutLine = "archive cut short at entry \"big.txt\": ";
    const std::string said = Stowix({"list", arc}).Stderr;  // the archive alone
    ASSERT_TRUE(Has(said, cutLine)) << said;
    const std::string line = said.substr(said.find(cutLine));
    RunResult names = Stowix({"list", "--names", stub});
    EXPECT_EQ(names.ExitStatus, 1);
    EXPECT_EQ(names.Stdout, "oxa_s32.exe\ntwo.txt\n");
    EXPECT_EQ(names.Stderr, "stowix: " + stub + ": " + line);
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        RunResult t = Stowix({"test", "-j", jobs, stub});
        EXPECT_EQ(t.ExitStatus, 1);
        EXPECT_EQ(t.Stderr, "stowix: " + stub + ": " + line);
        const std::string out = d / (std::string("out") + jobs);
        RunResult x = Stowix({"extract", "-j", jobs, "-C", out, stub});
        EXPECT_EQ(x.ExitStatus, 1);
        EXPECT_EQ(x.Stderr, "stowix: " + stub + ": " + line);
        EXPECT_EQ(FilesBelow(out), (std::map<std::string, Bytes>{{"oxa_s32.exe", s.Entries[0].data},
                                                                  {"two.txt", s.Entries[1].data}}));
    }

    RunResult list = RunProgram({stub, "--list"});
    EXPECT_EQ(list.ExitStatus, 1);
    EXPECT_TRUE(Has(list.Stdout, "oxa_s32.exe")) << list.Stdout;
    EXPECT_EQ(list.Stderr, stub + ": damaged: " + line);
    RunResult check = RunProgram({stub, "--check"});
    EXPECT_EQ(check.ExitStatus, 1);
    EXPECT_TRUE(Has(check.Stdout, "entry:    oxa_s32.exe: ok\nentry:    two.txt: ok\n")) << check.Stdout;
    EXPECT_TRUE(Has(check.Stderr, stub + ": damaged: " + line)) << check.Stderr;
    RunResult extract = RunProgram({stub, "--extract", d / "e"});
    EXPECT_EQ(extract.ExitStatus, 1);
    EXPECT_EQ(extract.Stderr, "setup: " + stub + ": " + line);
    EXPECT_FALSE(fs::exists(d / "e"));
}

}  // namespace stowix
