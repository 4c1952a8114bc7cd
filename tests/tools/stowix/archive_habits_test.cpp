// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// stowix as users of tar and lha expect it: folders made on the way, standard
// input and output, wildcard NAMEs, kept files, -v and -q, errors that do not
// stop the run, names the format cannot carry; and the tool's side of
// archives that lie (short entries, raw control bytes in names, inputs that
// are no files, sizes past the free space).

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "archive/archive_writer.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Has;
using testsupport::Lines;

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// stowix with standard input a real pipe (no seeking, no size) fed from file.
RunResult StowixFromPipe(const std::string& file, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "f=$1; shift; cat \"$f\" | \"$0\" \"$@\"", StowixPath(), file};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

// The permission bits of every file below root, by relative path (diff -r
// compares contents only).
std::map<std::string, fs::perms> ModesBelow(const std::string& root) {
    std::map<std::string, fs::perms> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.symlink_status().type() == fs::file_type::regular)
            out[fs::relative(e.path(), root).string()] = e.symlink_status().permissions();
    return out;
}

// Every path below root that is no folder, relative, sorted.
std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// A small tree: nested folders, a name with spaces, an empty file, a name
// without a dot, an executable.
void MakeTree(const std::string& root) {
    fs::create_directories(root + "/docs/deep");
    fs::create_directories(root + "/with space");
    WriteFile(root + "/readme.txt", TextLike(3000, 1));
    WriteFile(root + "/empty.txt", Bytes{});
    WriteFile(root + "/LICENSE", TextLike(900, 2));
    WriteFile(root + "/docs/a.gz", RandomBytes(700, 3));
    WriteFile(root + "/docs/b.txt", TextLike(1500, 4));
    WriteFile(root + "/docs/deep/c.TXT", TextLike(2500, 5));
    WriteFile(root + "/with space/d e.txt", TextLike(400, 6));
    WriteFile(root + "/run.sh", std::string("#!/bin/sh\necho hi\n"));
    fs::permissions(root + "/run.sh", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
}

const std::vector<std::string> kTreeFiles = {
    "tree/LICENSE",         "tree/docs/a.gz", "tree/docs/b.txt",          "tree/docs/deep/c.TXT",
    "tree/empty.txt",       "tree/readme.txt", "tree/run.sh",             "tree/with space/d e.txt"};

// An archive made in memory, entry by entry, for fixtures that stowix create
// would never write.
struct FixtureEntry {
    std::string Name;
    Bytes Data;
    uint8_t Method = MethodStored;
};

Bytes MakeArchive(const std::vector<FixtureEntry>& entries, int32_t key = 0) {
    TStowix c;
    c.Key = key;
    TMemoryStream mem;
    TArchiveWriter w(c, mem, MethodLZH);
    for (const auto& e : entries) {
        TMemoryStream src(e.Data);
        w.AddStream(src, src.Size(), e.Name, e.Method, 0x2D4E6B2F, 0x20);
    }
    w.Finish();
    return mem.Bytes();
}

void Put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const Bytes& b, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}
constexpr std::size_t kTotalSize = 8;             // in the archive header
constexpr std::size_t kFirstEntry = 21;           // the first entry header
constexpr std::size_t kExpandedSize = 8, kCompressedSize = 12, kMethod = 16;  // in an entry header

class ArchiveHabits : public ::testing::Test {
protected:
    void SetUp() override {
        MakeTree(d / "tree");
        archive = d / "a.stx";
        RunResult c = Stowix({"create", "-m", "lh5", "-C", d / "", archive, "tree"});
        ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    }
    ScratchDir d;
    std::string archive;
};

}  // namespace

// What extract writes, says and returns, case by case. "@A" stands for the
// archive, "@D" for the folder extracted into (made by nobody but stowix).
TEST_F(ArchiveHabits, Extract) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> files;  // all that is below @D afterwards
        std::vector<std::string> stdoutLines;  // exactly, when not empty
        std::vector<std::string> stderrHas;    // one line each, in order
        std::function<void(const std::string& out)> before = nullptr;
        bool fromPipe = false;
        std::map<std::string, std::string> contents = {};  // files whose content is not the tree's
    };
    const std::vector<Case> cases = {
        {"folders are made on the way", {"-C", "@D", "@A"}, 0, kTreeFiles, {"8 files written"}, {}},
        {"--mkdirs is still taken", {"--mkdirs", "-C", "@D", "@A", "tree/docs/deep/c.txt"}, 0,
         {"tree/docs/deep/c.TXT"}, {"1 file written"}, {}},
        {"a wildcard stays in its folder", {"-C", "@D", "@A", "tree/docs/*.gz", "tree/*.txt"}, 0,
         {"tree/docs/a.gz", "tree/empty.txt", "tree/readme.txt"}, {}, {}},
        {"? and letters of either case", {"-C", "@D", "@A", "TREE/DOCS/?.TXT"}, 0, {"tree/docs/b.txt"}, {}, {}},
        {"a folder selects what is below it", {"-C", "@D", "@A", "tree/docs/"}, 0,
         {"tree/docs/a.gz", "tree/docs/b.txt", "tree/docs/deep/c.TXT"}, {}, {}},
        {"a wildcard can select folders", {"-C", "@D", "@A", "*/w*"}, 0, {"tree/with space/d e.txt"}, {}, {}},
        {"a last .* takes a name without a dot", {"-C", "@D", "@A", "tree/licen?e.*"}, 0, {"tree/LICENSE"}, {}, {}},
        {"a NAME that matches nothing fails after the rest", {"-C", "@D", "@A", "nothing*", "tree/run.sh"}, 1,
         {"tree/run.sh"}, {"1 file written"}, {"stowix: @A: not in the archive: nothing*"}},
        {"-v names each entry", {"-v", "-C", "@D", "@A", "tree/docs"}, 0,
         {"tree/docs/a.gz", "tree/docs/b.txt", "tree/docs/deep/c.TXT"},
         {"tree/docs/a.gz", "tree/docs/b.txt", "tree/docs/deep/c.TXT", "3 files written"}, {}},
        {"-q says nothing", {"-q", "-C", "@D", "@A"}, 0, kTreeFiles, {}, {}},
        {"standard input as the archive", {"-v", "-C", "@D", "-", "tree/docs/deep"}, 0, {"tree/docs/deep/c.TXT"},
         {"tree/docs/deep/c.TXT", "1 file written"}, {}, nullptr, true},
        {"--keep-old-files keeps and says so", {"--keep-old-files", "-C", "@D", "@A", "tree/docs"}, 0,
         {"tree/docs/a.gz", "tree/docs/b.txt", "tree/docs/deep/c.TXT"},
         {"kept the existing @D/tree/docs/b.txt", "2 files written, 1 kept"}, {},
         [](const std::string& out) {
             fs::create_directories(out + "/tree/docs");
             WriteFile(out + "/tree/docs/b.txt", std::string("mine"));
         },
         false, {{"tree/docs/b.txt", "mine"}}},
        {"without it a file is replaced", {"-C", "@D", "@A", "tree/docs/b.txt"}, 0, {"tree/docs/b.txt"}, {}, {},
         [](const std::string& out) {
             fs::create_directories(out + "/tree/docs");
             WriteFile(out + "/tree/docs/b.txt", std::string("mine"));
         }},
        {"a folder that cannot be made is named, the rest written", {"-C", "@D", "@A", "tree/docs", "tree/run.sh"}, 1,
         {"tree/docs", "tree/run.sh"}, {"1 file written, 3 failed"},
         {"stowix: @A: \"tree/docs/a.gz\": Cannot create directory \"@D/tree/docs\": File exists",
          "stowix: @A: \"tree/docs/b.txt\": Cannot create directory \"@D/tree/docs\": File exists",
          "stowix: @A: \"tree/docs/deep/c.TXT\": Cannot create directory \"@D/tree/docs\": File exists"},
         [](const std::string& out) {
             fs::create_directories(out + "/tree");
             WriteFile(out + "/tree/docs", std::string("a file in the way"));
         },
         false, {{"tree/docs", "a file in the way"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string out = d / "out";
        fs::remove_all(out);
        auto expand = [&](std::string s) {
            for (auto [from, to] : {std::pair<std::string, std::string>{"@A", archive}, {"@D", out}})
                for (auto at = s.find(from); at != std::string::npos; at = s.find(from)) s.replace(at, 2, to);
            return s;
        };
        std::vector<std::string> args = {"extract"};
        for (const auto& a : k.args) args.push_back(expand(a));
        if (k.before) k.before(out);
        RunResult r = k.fromPipe ? StowixFromPipe(archive, args) : Stowix(args);
        EXPECT_EQ(r.ExitStatus, k.status) << r.Stderr;
        EXPECT_EQ(FilesBelow(out), k.files);
        for (const auto& f : k.files) {
            auto own = k.contents.find(f);
            const Bytes want = own != k.contents.end() ? FromString(own->second) : ReadFile(d / f);
            EXPECT_EQ(ReadFile(out + "/" + f), want) << f;
        }
        if (!k.stdoutLines.empty()) {
            std::vector<std::string> want;
            for (const auto& l : k.stdoutLines) want.push_back(expand(l));
            EXPECT_EQ(Lines(r.Stdout), want);
        }
        if (std::string(k.what) == "-q says nothing") {
            EXPECT_EQ(r.Stdout, "");
        }
        std::vector<std::string> wantErr;
        for (const auto& l : k.stderrHas) wantErr.push_back(expand(l));
        EXPECT_EQ(Lines(r.Stderr), wantErr);
    }
}

TEST_F(ArchiveHabits, ExtractToStandardOutput) {
    RunResult r = Stowix({"extract", "-O", "-C", d / "out", archive, "tree/readme.txt", "tree/docs/b.txt"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    Bytes both = ReadFile(d / "tree/docs/b.txt");  // in archive order: docs/ before readme
    Bytes readme = ReadFile(d / "tree/readme.txt");
    both.insert(both.end(), readme.begin(), readme.end());
    EXPECT_EQ(FromString(r.Stdout), both);
    EXPECT_EQ(r.Stderr, "");
    EXPECT_FALSE(fs::exists(d / "out"));
    // A pipe in and a pipe out; names go to standard error with -v.
    RunResult p = StowixFromPipe(archive, {"extract", "-v", "-O", "-", "tree/with space"});
    EXPECT_EQ(p.ExitStatus, 0) << p.Stderr;
    EXPECT_EQ(FromString(p.Stdout), ReadFile(d / "tree/with space/d e.txt"));
    EXPECT_EQ(p.Stderr, "tree/with space/d e.txt\n");
    // A file as standard input is read where it is.
    const Bytes a = ReadFile(archive);
    RunResult f = Stowix({"extract", "-O", "-", "tree/readme.txt"}, std::string(a.begin(), a.end()));
    EXPECT_EQ(f.ExitStatus, 0) << f.Stderr;
    EXPECT_EQ(FromString(f.Stdout), readme);
}

// A real tree through every method, and through a pipe both ways: what
// comes back is what went in (diff -r), and what the format cannot hold is
// named as left out.
TEST_F(ArchiveHabits, RoundTripOfARealTree) {
    ASSERT_EQ(::mkfifo((d / "tree/docs/fifo").c_str(), 0644), 0);
    fs::create_symlink("readme.txt", d / "tree/link");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = d / "tree/sock";
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    for (const char* method : {"none", "rle", "lzh", "lh5"}) {
        SCOPED_TRACE(method);
        RunResult c = Stowix({"create", "-m", method, "-C", d / "", d / "m.stx", "tree"});
        EXPECT_EQ(c.ExitStatus, 0) << c.Stderr;
        EXPECT_EQ(Lines(c.Stderr), (std::vector<std::string>{
                                       "stowix: left out \"" + (d / "tree/docs/fifo") +
                                           "\": a named pipe (the archive holds files and folders only)",
                                       "stowix: left out \"" + (d / "tree/link") +
                                           "\": a symbolic link (the archive holds files and folders only)",
                                       "stowix: left out \"" + (d / "tree/sock") +
                                           "\": a socket (the archive holds files and folders only)"}));
        // The same bytes when the archive goes into a pipe.
        RunResult p = Stowix({"create", "-q", "-m", method, "-C", d / "", "-", "tree"});
        EXPECT_EQ(p.ExitStatus, 0) << p.Stderr;
        EXPECT_EQ(FromString(p.Stdout), ReadFile(d / "m.stx"));

        const std::string out = d / (std::string("out-") + method);
        RunResult x = StowixFromPipe(d / "m.stx", {"extract", "-q", "-C", out, "-"});
        EXPECT_EQ(x.ExitStatus, 0) << x.Stderr;
        RunResult diff = RunProgram({"diff", "-r", "--no-dereference", d / "tree", out + "/tree"});
        const std::string only = "Only in " + (d / "tree") + ": ";
        EXPECT_EQ(Lines(diff.Stdout), (std::vector<std::string>{"Only in " + (d / "tree/docs") + ": fifo", only + "link", only + "sock"})) << diff.Stderr;
        EXPECT_EQ(ModesBelow(out + "/tree"), ModesBelow(d / "tree"));
        EXPECT_EQ(StowixFromPipe(d / "m.stx", {"test", "-q", "-"}).ExitStatus, 0);
    }
    ::close(sock);
}

// What create refuses (one line each; the rest is stored and the status is
// 1) and what it says at each verbosity. "@S" is the folder of sources.
TEST_F(ArchiveHabits, Create) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // made below @S, each with a few bytes
        std::vector<std::string> args;   // after "create -C @S @A"
        int status;
        std::vector<std::string> stored;  // list --names of the archive; empty: no archive
        std::vector<std::string> stderrLines;
        std::vector<std::string> stdoutLines;
    };
    const std::string longDir(200, 'd');
    const std::string longFile(60, 'f');
    const std::vector<Case> cases = {
        {"a name with a backslash", {"src/back\\slash.txt", "src/ok.txt"}, {"src"}, 1, {"src/ok.txt"},
         {"stowix: cannot store \"@S/src/back\\\\slash.txt\": a name with \"\\\" cannot be stored (it would become a folder)"},
         {"1 file, 5 bytes -> @A, 61 bytes"}},
        {"a name with a colon", {"src/colon:star*.txt", "src/ok.txt"}, {"src"}, 1, {"src/ok.txt"},
         {"stowix: cannot store \"@S/src/colon:star*.txt\": a name with \":\" cannot be stored (it would read as a drive)"},
         {}},
        {"a folder with a colon", {"c:/in.txt", "ok.txt"}, {"c:", "ok.txt"}, 1, {"ok.txt"},
         {"stowix: cannot store \"@S/c:\": a name with \":\" cannot be stored (it would read as a drive)"}, {}},
        {"a stored path past 255", {longDir + "/" + longFile, "ok.txt"}, {longDir, "ok.txt"}, 1, {"ok.txt"},
         {"stowix: cannot store \"@S/" + longDir + "/" + longFile + "\": its stored name has 261 bytes, at most 255 fit"},
         {}},
        {"a PATH that is not there", {"ok.txt"}, {"nothing", "ok.txt"}, 1, {"ok.txt"},
         {"stowix: cannot store \"@S/nothing\": no such file or folder"}, {}},
        {"nothing left to store", {"src/a:b"}, {"src"}, 1, {},
         {"stowix: cannot store \"@S/src/a:b\": a name with \":\" cannot be stored (it would read as a drive)"}, {}},
        {"-v a line for each file", {"x/one.txt", "x/two.txt"}, {"-v", "-m", "none", "x"}, 0,
         {"x/one.txt", "x/two.txt"}, {},
         {"  none          5 ->          5  100%  x/one.txt", "  none          5 ->          5  100%  x/two.txt",
          "2 files, 10 bytes -> @A, 99 bytes"}},
        {"-q nothing", {"x/one.txt"}, {"-q", "x"}, 0, {"x/one.txt"}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string src = d / "s";
        const std::string arc = d / "c.stx";
        fs::remove_all(src);
        fs::remove(arc);
        for (const auto& f : k.files) {
            fs::create_directories(fs::path(src + "/" + f).parent_path());
            WriteFile(src + "/" + f, std::string("12345"));
        }
        auto expand = [&](std::string s) {
            for (auto [from, to] : {std::pair<std::string, std::string>{"@A", arc}, {"@S", src}})
                for (auto at = s.find(from); at != std::string::npos; at = s.find(from)) s.replace(at, 2, to);
            return s;
        };
        std::vector<std::string> args = {"create", "-C", src, arc};
        args.insert(args.end(), k.args.begin(), k.args.end());
        RunResult r = Stowix(args);
        EXPECT_EQ(r.ExitStatus, k.status) << r.Stderr;
        std::vector<std::string> wantErr, wantOut;
        for (const auto& l : k.stderrLines) wantErr.push_back(expand(l));
        for (const auto& l : k.stdoutLines) wantOut.push_back(expand(l));
        EXPECT_EQ(Lines(r.Stderr), wantErr);
        if (!wantOut.empty() || k.status == 0) {
            EXPECT_EQ(Lines(r.Stdout), wantOut);
        }
        if (k.stored.empty()) {
            EXPECT_FALSE(fs::exists(arc));
            continue;
        }
        RunResult l = Stowix({"list", "--names", arc});
        EXPECT_EQ(Lines(l.Stdout), k.stored);
    }
}

// Entries that expand to fewer bytes than their header gives fail extract
// with the very line and status that test gives them, and the entry behind
// is still written. The data are zeros, so that a method that writes
// nothing still matches the byte sum.
TEST(ArchiveLies, ShortEntriesFailExtractAsTheyFailTest) {
    struct Case {
        const char* what;
        uint8_t method;       // as written
        uint8_t patchMethod;  // as stored afterwards
    };
    for (const Case& k : {Case{"stored", MethodStored, MethodStored}, Case{"run-length", MethodRLE, MethodRLE},
                          Case{"unknown method", MethodStored, 9}, Case{"custom, no handler", MethodStored, MethodCustom}}) {
        SCOPED_TRACE(k.what);
        ScratchDir d;
        Bytes a = MakeArchive({{"short.bin", Bytes(300, 0), k.method}, {"next.txt", FromString("behind it")}});
        // 100 bytes more than the data hold, in the entry and in the total.
        Put32(a, kFirstEntry + kExpandedSize, Get32(a, kFirstEntry + kExpandedSize) + 100);
        Put32(a, kTotalSize, Get32(a, kTotalSize) + 100);
        a[kFirstEntry + kMethod] = k.patchMethod;
        WriteFile(d / "short.stx", a);

        // What stood at the name before stays as it was.
        fs::create_directories(d / "out");
        WriteFile(d / "out/short.bin", FromString("old"));

        RunResult t = Stowix({"test", d / "short.stx"});
        RunResult x = Stowix({"extract", "-C", d / "out", d / "short.stx"});
        EXPECT_EQ(t.ExitStatus, 1);
        EXPECT_EQ(x.ExitStatus, 1);
        EXPECT_EQ(Lines(t.Stderr), (std::vector<std::string>{"stowix: " + (d / "short.stx") +
                                                              ": \"short.bin\": expanded to " +
                                                              (k.patchMethod == k.method ? "300" : "0") +
                                                              " bytes instead of 400"}));
        EXPECT_EQ(x.Stderr, t.Stderr);
        EXPECT_EQ(ReadFile(d / "out/next.txt"), FromString("behind it"));
        EXPECT_EQ(ReadFile(d / "out/short.bin"), FromString("old"));
        EXPECT_EQ(FilesBelow(d / "out"), (std::vector<std::string>{"next.txt", "short.bin"}));
    }
}

// An entry that fails while it is written (here a stored one whose byte sum
// does not match) leaves no half-written file behind, and the file it would
// have replaced stays; a link at the name stays a link. Entries that pass
// still replace what is there.
TEST(ArchiveLies, AFailingEntryLeavesNothingHalfWritten) {
    ScratchDir d;
    Bytes a = MakeArchive({{"bad.txt", FromString("flipped here")},
                           {"gone.txt", FromString("also flipped")},
                           {"good.txt", FromString("new text")},
                           {"dir/deep.txt", FromString("flipped too")}});
    for (const char* text : {"flipped here", "also flipped", "flipped too"}) {
        const Bytes data = FromString(text);
        auto at = std::search(a.begin(), a.end(), data.begin(), data.end());
        ASSERT_NE(at, a.end());
        *at ^= 0x20;
    }
    WriteFile(d / "bad.stx", a);
    fs::create_directories(d / "out");
    WriteFile(d / "out/bad.txt", FromString("old text"));
    WriteFile(d / "out/good.txt", FromString("old text"));
    WriteFile(d / "kept-by-link", FromString("outside"));
    fs::create_symlink(d / "kept-by-link", d / "out/gone.txt");

    RunResult x = Stowix({"extract", "-q", "-C", d / "out", d / "bad.stx"});
    EXPECT_EQ(x.ExitStatus, 1);
    const std::string bad = "stowix: " + (d / "bad.stx") + ": \"";
    EXPECT_EQ(Lines(x.Stderr), (std::vector<std::string>{
                                   bad + "bad.txt\": Bad checksum during expansion -- data may be invalid",
                                   bad + "gone.txt\": Bad checksum during expansion -- data may be invalid",
                                   bad + "dir/deep.txt\": Bad checksum during expansion -- data may be invalid"}));
    EXPECT_EQ(ReadFile(d / "out/bad.txt"), FromString("old text"));
    EXPECT_EQ(ReadFile(d / "out/good.txt"), FromString("new text"));
    EXPECT_TRUE(fs::is_symlink(d / "out/gone.txt"));
    EXPECT_EQ(ReadFile(d / "kept-by-link"), FromString("outside"));
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(d / "out"))
        if (!e.is_directory()) left.push_back(e.path().lexically_relative(d / "out").string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bad.txt", "gone.txt", "good.txt"}));
}

// test goes on after a failing entry, as extract does, and fails at the end.
TEST(ArchiveLies, TestReportsEveryFailingEntry) {
    ScratchDir d;
    Bytes a = MakeArchive({{"one.txt", TextLike(5000, 1), MethodLZH},
                           {"two.txt", TextLike(5000, 2), MethodLZH},
                           {"three.txt", TextLike(5000, 3), MethodLZH}});
    // The last byte of each coded entry's data, flipped: entries 1 and 3.
    Bytes bad = a;
    const std::size_t first = kFirstEntry + 25 + 7 + Get32(a, kFirstEntry + kCompressedSize);
    bad[first - 1] ^= 0x10;
    bad[bad.size() - 1] ^= 0x10;
    WriteFile(d / "bad.stx", bad);
    RunResult t = Stowix({"test", "-v", d / "bad.stx"});
    EXPECT_EQ(t.ExitStatus, 1);
    EXPECT_EQ(Lines(t.Stdout), (std::vector<std::string>{"two.txt: OK"}));
    const std::vector<std::string> errors = Lines(t.Stderr);
    ASSERT_EQ(errors.size(), 2u) << t.Stderr;
    EXPECT_TRUE(Has(errors[0], "\"one.txt\"")) << errors[0];
    EXPECT_TRUE(Has(errors[1], "\"three.txt\"")) << errors[1];
    RunResult x = Stowix({"extract", "-q", "-C", d / "out", d / "bad.stx"});
    EXPECT_EQ(x.ExitStatus, 1);
    EXPECT_EQ(Lines(x.Stderr).size(), 2u) << x.Stderr;
    EXPECT_EQ(ReadFile(d / "out/two.txt"), TextLike(5000, 2));
}

// Control bytes of stored names never reach the terminal raw: not in the
// listing, not in test's or extract's lines, not in an error line, which a
// NUL no longer cuts short either. A name that is not UTF-8 is Windows-1252,
// shown and written in UTF-8.
TEST(ArchiveLies, ControlBytesInNamesAreShownEscaped) {
    ScratchDir d;
    const std::string esc = "title\x1B]0;owned\x07.txt";
    const std::string newline = "fake\nrow.txt";
    const std::string c1 = "csi\xC2\x9B" "2J.txt";
    const std::string notUtf8 = "latin\xE9.txt";
    const std::string nul = std::string("nul\0tail.txt", 12);
    Bytes a = MakeArchive({{esc, FromString("1"), MethodStored},
                           {newline, FromString("2"), MethodStored},
                           {c1, FromString("3"), MethodStored},
                           {notUtf8, FromString("4"), MethodStored},
                           {"caf\xC3\xA9.txt", FromString("5"), MethodStored}});
    WriteFile(d / "names.stx", a);
    const std::vector<std::string> shown = {"title\\x1B]0;owned\\x07.txt", "fake\\x0Arow.txt",
                                            "csi\\xC2\\x9B2J.txt", "latin\xC3\xA9.txt", "caf\xC3\xA9.txt"};
    auto clean = [](const std::string& text) {
        return std::none_of(text.begin(), text.end(), [](char ch) {
            const auto b = static_cast<uint8_t>(ch);
            return (b < 0x20 && b != '\n') || b == 0x7F;
        });
    };
    RunResult names = Stowix({"list", "--names", d / "names.stx"});
    EXPECT_EQ(Lines(names.Stdout), shown);
    RunResult list = Stowix({"list", d / "names.stx"});
    EXPECT_TRUE(clean(list.Stdout)) << list.Stdout;
    EXPECT_EQ(Lines(list.Stdout).size(), shown.size() + 2);
    RunResult test = Stowix({"test", "-v", d / "names.stx"});
    EXPECT_TRUE(clean(test.Stdout)) << test.Stdout;
    EXPECT_EQ(Lines(test.Stdout).size(), shown.size() + 1);
    RunResult x = Stowix({"extract", "-v", "-C", d / "out", d / "names.stx"});
    EXPECT_EQ(x.ExitStatus, 0) << x.Stderr;
    std::vector<std::string> want = shown;
    want.push_back("5 files written");
    EXPECT_EQ(Lines(x.Stdout), want);
    EXPECT_EQ(ReadFile(d / ("out/" + esc)), FromString("1"));  // on disk the name keeps its bytes
    EXPECT_EQ(ReadFile(d / "out/latin\xC3\xA9.txt"), FromString("4"));

    // The archive's own header is as foreign as its names.
    Bytes badId = a;
    std::copy_n("\x1B]0", 3, badId.begin() + 5);
    WriteFile(d / "id.stx", badId);
    for (const char* cmd : {"list", "test", "extract"}) {
        RunResult r = Stowix({cmd, "-C", d / "out3", d / "id.stx"});
        if (std::string(cmd) != "extract") r = Stowix({cmd, d / "id.stx"});
        EXPECT_EQ(r.ExitStatus, 1);
        EXPECT_EQ(r.Stderr, "stowix: " + (d / "id.stx") + ": Unrecognized compression method: \"\\x1B]0\" in header\n");
    }

    WriteFile(d / "locked.stx", MakeArchive({{nul, TextLike(100, 1), MethodRLE}}, 77));
    for (const char* cmd : {"test", "extract"}) {
        RunResult r = Stowix({cmd, "-C", d / "out2", d / "locked.stx"});
        if (std::string(cmd) == "test") r = Stowix({cmd, d / "locked.stx"});
        EXPECT_EQ(r.ExitStatus, 1);
        // No file can carry a NUL in its name: extract refuses the entry
        // before its data matters.
        if (std::string(cmd) == "extract")
            EXPECT_EQ(r.Stderr, "stowix: " + (d / "locked.stx") + ": Refused entry \"nul\\x00tail.txt\": its name holds a NUL byte\n");
        else
            EXPECT_EQ(r.Stderr, "stowix: " + (d / "locked.stx") + ": \"nul\\x00tail.txt\": File locked -- valid key required\n");
    }
}

// An ARCHIVE or STUB that is no regular file is one line and status 1, at
// once: a FIFO with no writer would otherwise be waited on for ever.
TEST(ArchiveLies, InputsThatAreNoFiles) {
    ScratchDir d;
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0);
    fs::create_directory(d / "folder");
    struct Case {
        std::string path;
        std::string kind;
    };
    for (const Case& k : {Case{d / "fifo", "a pipe; give \"-\" and feed it to standard input"},
                          Case{d / "folder", "a folder"}, Case{"/dev/null", "a device"}}) {
        for (const char* cmd : {"list", "test", "extract", "info"}) {
            SCOPED_TRACE(k.path + " " + cmd);
            // timeout turns a wait into status 124 instead of a stuck test.
            RunResult r = RunProgram({"timeout", "20", StowixPath(), cmd, k.path});
            EXPECT_EQ(r.ExitStatus, 1);
            EXPECT_EQ(r.Stderr, "stowix: " + k.path + ": not a regular file (" + k.kind + ")\n");
        }
    }
}

// The free space is checked against the declared sizes before anything is
// written. Needs a small file system: a 1 MiB tmpfs in a mount namespace of
// its own, where the machine allows one.
TEST(ArchiveLies, ExtractChecksTheFreeSpaceFirst) {
    ScratchDir d;
    WriteFile(d / "big.txt", TextLike(3 << 20, 7));
    WriteFile(d / "small.txt", TextLike(1000, 8));
    ASSERT_EQ(Stowix({"create", "-m", "lh5", "-C", d / "", d / "big.stx", "small.txt", "big.txt"}).ExitStatus, 0);
    fs::create_directory(d / "mnt");
    RunResult r = RunProgram({"unshare", "-m", "/bin/sh", "-c",
                              "mount -t tmpfs -o size=1m stowix-test \"$1\" || exit 99; shift; "
                              "\"$@\"; s=$?; ls -A \"$0\"; exit $s",
                              d / "mnt", d / "mnt", StowixPath(), "extract", "-C", d / "mnt", d / "big.stx"});
    if (r.ExitStatus == 99 || r.ExitStatus == 127 || Has(r.Stderr, "unshare:"))
        GTEST_SKIP() << "no private tmpfs here: " << r.Stderr;
    EXPECT_EQ(r.ExitStatus, 1);
    ASSERT_EQ(Lines(r.Stderr).size(), 1u) << r.Stderr;
    EXPECT_TRUE(Has(r.Stderr, "not enough disk space: the entries to write hold " + std::to_string((3 << 20) + 1000) +
                                  " bytes")) << r.Stderr;
    EXPECT_EQ(r.Stdout, "");  // ls: nothing was written
}

// The walk adds the declared sizes in 64 bits: sizes whose 32-bit sum wraps
// below the header's total no longer make the archive go on without end.
TEST(ArchiveLies, TotalsAreKeptIn64Bits) {
    ScratchDir d;
    Bytes a = MakeArchive({{"one", {}, MethodLH5}, {"two", {}, MethodLH5}, {"three", {}, MethodLH5}});
    // Empty LH5 entries: 25 + 3 or 5 bytes each; declare sizes near 2^31.
    std::size_t at = kFirstEntry;
    for (uint32_t size : {0x7FFFFFFEu, 0x7FFFFFFFu, 0x7FFFFFFFu}) {
        Put32(a, at + kExpandedSize, size);
        at += 25 + a[at] + Get32(a, at + kCompressedSize);
    }
    Put32(a, kTotalSize, 0x7FFFFFFF);
    WriteFile(d / "huge.stx", a);
    RunResult l = Stowix({"list", d / "huge.stx"});
    EXPECT_EQ(l.ExitStatus, 0) << l.Stderr;
    EXPECT_TRUE(Has(l.Stdout, "2 entries, 4294967293 bytes")) << l.Stdout;
    EXPECT_FALSE(Has(l.Stdout, "three")) << l.Stdout;
}

// Entries behind the header's total are no part of the archive (the driver
// stops there, and so do list and test), but list and test say that bytes
// follow, with the count; a negative total is a damaged header.
TEST(ArchiveLies, BytesBehindTheTotalAreReported) {
    ScratchDir d;
    const Bytes good = MakeArchive({{"one.txt", FromString("first")}, {"two.txt", FromString("second")}});
    const struct {
        const char* what;
        int32_t total;
        int status;
        const char* listed;  // the summary line, or "" for none
        std::string warning;
    } cases[] = {
        {"total of zero", 0, 0, "0 entries, 0 bytes", "bytes follow the last of the 0 entries its header counts (0 bytes)"},
        {"total of the first", 5, 0, "1 entry, 5 bytes", "bytes follow the last of the 1 entries its header counts (5 bytes)"},
        {"negative total", -1, 1, "", "damaged archive header: its total size is negative (-1)"},
        {"exact total", 11, 0, "2 entries, 11 bytes", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes a = good;
        Put32(a, kTotalSize, static_cast<uint32_t>(c.total));
        WriteFile(d / "a.stx", a);
        for (const char* cmd : {"list", "test"}) {
            RunResult r = Stowix({cmd, d / "a.stx"});
            EXPECT_EQ(r.ExitStatus, c.status) << cmd << r.Stderr;
            if (c.warning.empty()) {
                EXPECT_EQ(r.Stderr, "") << cmd;
            } else {
                EXPECT_TRUE(Has(r.Stderr, c.warning)) << cmd << r.Stderr;
            }
            if (std::string(cmd) == "list" && *c.listed) {
                EXPECT_TRUE(Has(r.Stdout, c.listed)) << r.Stdout;
            }
        }
    }
    // Bytes after the last entry that make no header are counted as well.
    Bytes tail = good;
    tail.insert(tail.end(), {'x', 'y', 'z'});
    WriteFile(d / "tail.stx", tail);
    RunResult r = Stowix({"list", d / "tail.stx"});
    EXPECT_EQ(r.ExitStatus, 0);
    EXPECT_TRUE(Has(r.Stderr, ": 3 bytes follow the last of the 2 entries")) << r.Stderr;
}

// A NUL in a stored name, before a separator: the host would cut the name
// there (and the search for a free scratch name beside it would never end).
// The entry is refused with a clear line, at once, and nothing is written.
TEST(ArchiveLies, ANulInANameIsRefusedAtOnce) {
    ScratchDir d;
    for (const std::string& name : {std::string("\0\\b", 3), std::string("a\0\\b", 4), std::string("dir\\x\0", 6)}) {
        SCOPED_TRACE(name.size());
        WriteFile(d / "nul.stx", MakeArchive({{name, FromString("hi")}, {"after.txt", FromString("ok")}}));
        fs::remove_all(d / "out");
        RunResult r = RunProgram({"timeout", "20", StowixPath(), "extract", "-C", d / "out", d / "nul.stx"});
        EXPECT_EQ(r.ExitStatus, 1);
        EXPECT_TRUE(Has(r.Stderr, ": its name holds a NUL byte\n")) << r.Stderr;
        EXPECT_EQ(ReadFile(d / "out/after.txt"), FromString("ok"));
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(d / "out")) ++files;
        EXPECT_EQ(files, 1u);
    }
}

// Two stored names that reach one file of the host (here "d\\f" and
// "d\\\\f"; on Windows also "A" and "a"): the later entry is refused by name,
// and the file keeps what the first one wrote.
TEST(ArchiveLies, TwoEntriesNamingOneFileAreReported) {
    ScratchDir d;
    WriteFile(d / "twice.stx", MakeArchive({{"d\\f", FromString("first")}, {"d\\\\f", FromString("second")},
                                            {"d\\g", FromString("other")}}));
    RunResult r = Stowix({"extract", "-C", d / "out", d / "twice.stx"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Stderr, "stowix: " + (d / "twice.stx") + ": \"d//f\": Cannot create file \"" + (d / "out") +
                            "/d//f\": the entry \"d/f\" was written to that file already\n");
    EXPECT_EQ(r.Stdout, "2 files written, 1 failed\n");
    EXPECT_EQ(ReadFile(d / "out/d/f"), FromString("first"));
    EXPECT_EQ(ReadFile(d / "out/d/g"), FromString("other"));
}

// Standard input that begins as no archive (nor a setup stub) ends the
// command at once with the header's error, however long it would go on:
// only its head is read, nothing is copied to a scratch file.
TEST(ArchiveLies, EndlessStandardInputThatIsNoArchiveStopsAtItsHead) {
    for (const char* cmd : {"list", "test", "extract"}) {
        SCOPED_TRACE(cmd);
        RunResult r = RunProgram({"timeout", "60", "/bin/sh", "-c", "yes | \"$0\" \"$1\" -C /nonexistent -", StowixPath(), cmd});
        if (std::string(cmd) != "extract")
            r = RunProgram({"timeout", "60", "/bin/sh", "-c", "yes | \"$0\" \"$1\" -", StowixPath(), cmd});
        EXPECT_EQ(r.ExitStatus, 1) << r.Stderr;
        EXPECT_EQ(r.Stderr, "stowix: standard input: Can't recognize compressed file header\n");
    }
}

// The target that is the archive being read is refused, and the archive
// stays as it was; so is a target path the format's 255 characters cannot
// hold, while the entries behind either are written.
TEST(ArchiveLies, EntriesExtractCannotPlace) {
    ScratchDir d;
    const std::string longName = std::string(120, 'a') + "\\" + std::string(120, 'b');
    Bytes a = MakeArchive({{"self.stx", FromString("not the archive")},
                           {longName, FromString("deep")},
                           {"after.txt", FromString("written")}});
    fs::create_directory(d / "out");
    WriteFile(d / "out/self.stx", a);
    RunResult x = Stowix({"extract", "-C", d / "out", d / "out/self.stx"});
    EXPECT_EQ(x.ExitStatus, 1);
    const std::vector<std::string> errors = Lines(x.Stderr);
    ASSERT_EQ(errors.size(), 1u) << x.Stderr;
    EXPECT_EQ(errors[0], "stowix: " + (d / "out/self.stx") + ": \"self.stx\": Cannot create file \"" +
                             (d / "out/self.stx") + "\": it is the archive being read");
    EXPECT_EQ(ReadFile(d / "out/self.stx"), a);
    // A host path longer than 255 bytes is no reason to refuse an entry.
    EXPECT_EQ(ReadFile(d / ("out/" + std::string(120, 'a') + "/" + std::string(120, 'b'))), FromString("deep"));
    EXPECT_EQ(ReadFile(d / "out/after.txt"), FromString("written"));

    // Nor is a folder longer than 260 characters to extract below.
    std::string deep = d / "out";
    for (int i = 0; i < 4; ++i) deep += "/" + std::string(100, static_cast<char>('c' + i));
    RunResult y = Stowix({"extract", "-C", deep, d / "out/self.stx"});
    EXPECT_EQ(y.ExitStatus, 0) << y.Stderr;
    EXPECT_EQ(ReadFile(deep + "/" + std::string(120, 'a') + "/" + std::string(120, 'b')), FromString("deep"));
    EXPECT_EQ(ReadFile(deep + "/after.txt"), FromString("written"));
}

// -v and -q on every command, and the tool's version.
TEST(ArchiveHabitsCommands, VerbosityEverywhereAndVersion) {
    RunResult v = Stowix({"--version"});
    EXPECT_EQ(v.ExitStatus, 0);
    EXPECT_EQ(v.Stdout.rfind("stowix ", 0), 0u) << v.Stdout;
    for (const char* cmd : {"create", "list", "test", "extract", "compress", "expand", "pack", "info"}) {
        SCOPED_TRACE(cmd);
        RunResult h = Stowix({cmd, "--help"});
        EXPECT_TRUE(Has(h.Stdout, "-q, --quiet")) << h.Stdout;
        EXPECT_TRUE(Has(h.Stdout, "-v, --verbose")) << h.Stdout;
        RunResult both = Stowix({cmd, "-v", "-q", "x"});
        EXPECT_EQ(both.ExitStatus, 2);
        EXPECT_TRUE(Has(both.Stderr, "-v and -q exclude each other")) << both.Stderr;
    }
}

// Every command and flag of the tool's documented command line, each form
// once as it is written there: scripts rely on them, so none may go or be
// renamed.
TEST(ArchiveHabitsCommands, EveryDocumentedFormIsAccepted) {
    ScratchDir d;
    MakeTree(d / "tree");
    WriteFile(d / "tree/oxa_s32.exe", std::string("#!/bin/sh\n"));
    WriteFile(d / "in.txt", TextLike(6000, 7));
    WriteFile(d / "data.bin", RandomBytes(100, 8));
    WriteFile(d / "texts.conf", std::string("title=Contract\n"));
    WriteFile(d / "image.bin", testsupport::WithStubMarker(RandomBytes(2000, 9)));  // a stub program of any build
    const std::string a = d / "a.stx", k = d / "k.stx", c = d / "c.bin", stub = d / "setup.bin";
    const std::vector<std::vector<std::string>> forms = {
        {"create", "-m", "lh5", "-C", d / "tree", a, "oxa_s32.exe", "docs", "readme.txt"},
        {"create", "-m", "lzh", "-k", "123", k, d / "tree"},
        {"list", a},
        {"test", a},
        {"test", "-k", "123", k},
        {"extract", a},  // run inside @D below
        {"extract", "-C", d / "x1", "-k", "123", "--mkdirs", k},
        {"extract", "-C", d / "x2", a, "docs", "*.TXT"},
        {"extract", "-O", a, "readme.txt"},
        {"extract", "--keep-old-files", "-C", d / "x2", a},
        {"compress", "-m", "lh5", "-k", "5", "--no-limit", d / "in.txt", c},
        {"expand", "-m", "lh5", "-s", "6000", "-k", "5", "--scrambled", c, d / "out.txt"},
        {"pack", "-o", stub, "--archive", a, "--data", d / "data.bin", "--stub", d / "image.bin", "--config",
         d / "texts.conf", "--text", "2=Hello"},
        {"pack", "-o", d / "licensed.bin", "--archive", a, "--data", d / "data.bin", "--stub", d / "image.bin",
         "--license", d / "in.txt"},
        {"pack", "-o", d / "forced.bin", "--archive", d / "in.txt", "--data", d / "data.bin", "--stub",
         d / "image.bin", "--force"},
        {"info", stub},
        {"list", stub},
        {"test", stub},
        {"list", "-v", a},
        {"test", "-q", a},
        {"extract", "-v", "-C", d / "x3", a},
        {"create", "-q", d / "q.stx", d / "in.txt"},
        {"create", "-j", "2", "-m", "lh5", d / "j.stx", d / "tree"},
        // Since the second round of tar and lha habits.
        {"extract", "-C", d / "x4", stub, "readme.txt"},
        {"list", a, "docs"},
        {"test", a, "*.txt"},
        {"extract", "-C", d / "x5", "--exclude", "docs", "--exclude", "*.exe", "--strip-components", "0", a},
        {"extract", "-C", d / "x6", "-T", d / "names.txt", a},
        {"extract", "-C", d / "x7", "--files-from", d / "names.txt", a},
        {"create", "--exclude", "*.gz", "-T", d / "names.txt", "-C", d / "tree", d / "t.stx"},
        {"create", "--dereference", "-C", d / "tree", d / "l.stx", "readme.txt"},
        {"c", d / "c.stx", d / "in.txt"},
        {"l", a},
        {"t", a},
        {"x", "-C", d / "x8", a},
        {"list", "--names", a},
        // Since extract and test run on several threads.
        {"extract", "-j", "3", "-C", d / "x9", a},
        {"extract", "--jobs", "1", "-C", d / "x10", a},
        {"test", "-j", "2", a},
        {"test", "--jobs", "4", a},
    };
    WriteFile(d / "names.txt", std::string("readme.txt\n"));
    for (const auto& form : forms) {
        std::string shown;
        for (const auto& w : form) shown += " " + w;
        SCOPED_TRACE(shown);
        std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", d.Path().string(),
                                         StowixPath()};
        argv.insert(argv.end(), form.begin(), form.end());
        RunResult r = RunProgram(argv);
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    }
    EXPECT_EQ(ReadFile(d / "out.txt"), ReadFile(d / "in.txt"));
    for (const std::string cmd : {"create", "list", "test", "extract", "compress", "expand", "pack", "info"})
        EXPECT_EQ(Stowix({cmd, "--help"}).ExitStatus, 0) << cmd;
    EXPECT_EQ(Stowix({"--version"}).ExitStatus, 0);
}

}  // namespace stowix
