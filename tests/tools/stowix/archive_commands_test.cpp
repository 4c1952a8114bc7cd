// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// stowix create / list / test / extract, run as a user runs them.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "archive/archive_writer.h"
#include "platform/dos/dos_date_time.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// A tree with nested folders, empty files, a file of a few MB, names with
// spaces and a read-only file; some files carry old dates.
void MakeTree(const std::string& root) {
    fs::create_directories(root + "/docs/deep/deeper");
    fs::create_directories(root + "/with space");
    WriteFile(root + "/readme.txt", TextLike(5000, 1));
    WriteFile(root + "/empty.dat", Bytes{});
    WriteFile(root + "/docs/deep/empty too", Bytes{});
    WriteFile(root + "/docs/big.bin", TextLike(3 << 20, 2));
    WriteFile(root + "/docs/noise.bin", RandomBytes(40000, 3));
    WriteFile(root + "/docs/deep/deeper/runs", Bytes(100000, 'r'));
    WriteFile(root + "/with space/a file.txt", TextLike(777, 4));
    WriteFile(root + "/with space/read only.txt", TextLike(1234, 5));
    // Write permission is removed only once the content is in place. Listing and tree comparison
    // both depend on it: one expects an R flag, the other compares the owner's write bit.
    fs::permissions(root + "/with space/read only.txt", fs::perms::owner_write | fs::perms::group_write |
                                                            fs::perms::others_write, fs::perm_options::remove);
    // The seconds are odd on purpose. DOS times count in steps of two seconds, so 04:05:07 has to
    // show up in a listing as 04:05:06.
    std::time_t old = TDosDateTime::FromParts(2001, 2, 3, 4, 5, 7).ToUnixTime();
    for (const char* f : {"/readme.txt", "/docs/noise.bin"}) {
        // The first element is the access time, the second the modification time. Nothing may
        // write to these two files afterwards, or the old date would be lost.
        struct timespec t[2] = {{old, 0}, {old, 0}};
        ::utimensat(AT_FDCWD, (root + f).c_str(), t, 0);
    }
}

// Returns regular files only, as paths relative to root, so two trees in different places can be
// compared. Folders leave no trace in the result, and a root that does not exist makes the
// iterator throw.
std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
    // Directory iteration has no defined order, so without sorting two equal trees could compare
    // as different.
    std::sort(out.begin(), out.end());
    return out;
}

// The arguments are not interchangeable: a is the source tree and b the extracted copy, because
// the time check below allows a difference in one direction only. A failed ASSERT here leaves this
// helper, not the test that called it.
void ExpectSameTree(const std::string& a, const std::string& b) {
    auto files = FilesBelow(a);
    // The names must agree before the loop starts, since it opens every name under both roots.
    ASSERT_EQ(files, FilesBelow(b));
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        EXPECT_EQ(ReadFile(a + "/" + f), ReadFile(b + "/" + f));
        struct stat sa {}, sb {};
        ASSERT_EQ(::stat((a + "/" + f).c_str(), &sa), 0);
        ASSERT_EQ(::stat((b + "/" + f).c_str(), &sb), 0);
        // DOS dates keep even seconds.
        EXPECT_EQ(TDosDateTime::FromUnixTime(sa.st_mtime), TDosDateTime::FromUnixTime(sb.st_mtime));
        // Rounding down to even seconds can make the copy at most one second older: a source time
        // ending in 07 comes back as 06, a difference of 1, while 08 stays 08, a difference of 0.
        // A negative difference would mean a copy newer than its source.
        EXPECT_LE(sa.st_mtime - sb.st_mtime, 1);
        EXPECT_GE(sa.st_mtime - sb.st_mtime, 0);
        // Only the owner's write bit is compared; other permission bits may differ without failing
        // here.
        EXPECT_EQ((sa.st_mode & S_IWUSR) != 0, (sb.st_mode & S_IWUSR) != 0);
    }
}

// Runs stowix with standard error on a pseudo-terminal (standard output
// goes nowhere) and returns what it drew there.
std::string RunOnTerminal(std::vector<std::string> args, int& status) {
    args.insert(args.begin(), StowixPath());
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so args must not grow or change between here
    // and execv. The list also has to end in a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int master = -1;
    // In the child, the new terminal becomes standard input, output and error all at once.
    // Standard output is then moved to /dev/null, which leaves only standard error to be read from
    // master.
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    // The status is not touched on this path, so a caller that set it to -1 beforehand sees a
    // failure and prints this text.
    if (pid < 0) return "forkpty failed";
    // The child must never return into the test program. If execv fails, _exit ends it with 127
    // without running the exit handlers inherited from the parent.
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string seen;
    char buf[4096];
    // Everything is read before waitpid is called. Waiting first could hang, as a child that fills
    // the terminal's buffer blocks until someone reads.
    for (;;) {
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO once the child has closed its side
        seen.append(buf, static_cast<std::size_t>(n));
    }
    ::close(master);
    ::waitpid(pid, &status, 0);
    // The raw wait status becomes a plain exit code here; a child ended by a signal gives -1,
    // which no exit code can equal.
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return seen;
}

// True when the text starts with the prefix and its first newline is also its last character:
// "stowix: x\n" has 10 characters with the newline at 9. Empty text is rejected by the prefix
// check alone, because size() - 1 would wrap around to npos and match the failed search.
bool OneErrorLine(const RunResult& r) {
    return r.Stderr.rfind("stowix: ", 0) == 0 && r.Stderr.find('\n') == r.Stderr.size() - 1;
}

}  // namespace

TEST(ArchiveCommands, RoundTripOfARealTreeWithEveryMethod) {
    ScratchDir d;
    MakeTree(d / "tree");
    for (const char* method : {"none", "rle", "lzh", "lh5"}) {
        SCOPED_TRACE(method);
        const std::string archive = d / (std::string(method) + ".stx");
        // The source is given relative to the -C folder, so stored names begin with "tree/" and
        // the copy later appears below out + "/tree".
        RunResult c = Stowix({"create", "-m", method, "-C", d / "", archive, "tree"});
        ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;

        RunResult l = Stowix({"list", archive});
        EXPECT_EQ(l.ExitStatus, 0) << l.Stderr;
        for (const char* name : {"tree/readme.txt", "tree/docs/big.bin", "tree/with space/read only.txt",
                                 "tree/docs/deep/empty too"})
            EXPECT_NE(l.Stdout.find(name), std::string::npos) << name << "\n" << l.Stdout;
        EXPECT_NE(l.Stdout.find("2001-02-03 04:05:06"), std::string::npos) << l.Stdout;
        EXPECT_NE(l.Stdout.find("R----A"), std::string::npos) << l.Stdout;
        // MakeTree writes eight files, two of them empty. Folders are not counted, so adding a
        // file there means changing this number.
        EXPECT_NE(l.Stdout.find("8 entries"), std::string::npos) << l.Stdout;

        RunResult t = Stowix({"test", archive});
        EXPECT_EQ(t.ExitStatus, 0) << t.Stderr;
        EXPECT_EQ(t.Stderr, "");  // no progress bar when not on a terminal

        // Each method gets a folder of its own; otherwise files left by the previous method could
        // hide ones that this method failed to write.
        const std::string out = d / (std::string("out-") + method);
        RunResult x = Stowix({"extract", "--mkdirs", "-C", out, archive});
        ASSERT_EQ(x.ExitStatus, 0) << x.Stderr;
        ExpectSameTree(d / "tree", out + "/tree");
    }
}

// Archives are compared byte by byte against the one made with a single job, so neither the order
// in which threads finish nor their number may show in the output.
TEST(ArchiveCommands, CreateMakesTheSameArchiveOnAnyNumberOfThreads) {
    ScratchDir d;
    MakeTree(d / "tree");
    for (const char* method : {"lzh", "lh5"}) {
        SCOPED_TRACE(method);
        std::vector<Bytes> archives;
        // Covers the separate and the joined form of the option; the empty list at the end leaves
        // the job count to the tool's default.
        for (std::vector<std::string> jobs : {std::vector<std::string>{"-j", "1"}, {"-j", "3"}, {"--jobs=16"}, {}}) {
            // The number of archives so far gives the names 0.stx to 3.stx. The second method
            // overwrites those of the first, which is fine because each archive is read into
            // memory straight after it is made.
            const std::string archive = d / (std::to_string(archives.size()) + ".stx");
            // A key is given as well, so the scrambled form has to be independent of the thread
            // count too.
            std::vector<std::string> args = {"create", "-m", method, "-k", "99", "-C", d / ""};
            args.insert(args.end(), jobs.begin(), jobs.end());
            args.insert(args.end(), {archive, "tree"});
            RunResult c = Stowix(args);
            ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
            archives.push_back(ReadFile(archive));
        }
        for (std::size_t i = 1; i < archives.size(); ++i) EXPECT_EQ(archives[i], archives[0]) << i;
    }
    // Zero, a negative number, a word and a number too large are all usage errors: status 2, one
    // line, and no archive created.
    for (const char* bad : {"0", "-1", "many", "5000"}) {
        RunResult r = Stowix({"create", "-j", bad, d / "x.stx", d / "tree"});
        EXPECT_EQ(r.ExitStatus, 2) << bad;
        EXPECT_TRUE(OneErrorLine(r)) << r.Stderr;
        EXPECT_FALSE(fs::exists(d / "x.stx"));
    }
}

TEST(ArchiveCommands, CreateAtEveryLevelMakesTheSameArchiveOnAnyNumberOfThreads) {
    ScratchDir d;
    MakeTree(d / "tree");
    std::vector<Bytes> byLevel;
    // The order matters below, where levels are picked by position: byLevel[0] is -1, byLevel[2]
    // is -6 and byLevel[4] is -9.
    for (const char* level : {"-1", "-3", "-6", "-7", "-9"}) {
        SCOPED_TRACE(level);
        std::vector<Bytes> archives;
        for (const char* jobs : {"-j1", "-j4"}) {
            // The level keeps its dash, giving names such as "level-6-j4.stx". The extract step
            // below builds the same name again, so both must change together.
            const std::string archive = d / (std::string("level") + level + jobs + ".stx");
            RunResult c = Stowix({"create", "-m", "lh5", level, jobs, "-C", d / "", archive, "tree"});
            ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
            archives.push_back(ReadFile(archive));
        }
        EXPECT_EQ(archives[1], archives[0]);
        byLevel.push_back(archives[0]);
        RunResult x = Stowix({"extract", "-C", d / (std::string("out") + level), d / (std::string("level") + level + "-j4.stx")});
        ASSERT_EQ(x.ExitStatus, 0) << x.Stderr;
        ExpectSameTree(d / "tree", d / (std::string("out") + level) + "/tree");
    }
    // Level 6 is the default; the others code differently.
    RunResult plain = Stowix({"create", "-m", "lh5", "-C", d / "", d / "plain.stx", "tree"});
    ASSERT_EQ(plain.ExitStatus, 0) << plain.Stderr;
    EXPECT_EQ(ReadFile(d / "plain.stx"), byLevel[2]);
    EXPECT_NE(byLevel[0], byLevel[2]);
    EXPECT_NE(byLevel[4], byLevel[2]);
    // Methods without levels refuse one, lzh as the default method too.
    for (std::vector<std::string> args : {std::vector<std::string>{"create", "-9"},
                                         {"create", "-m", "lzh", "--level", "3"},
                                         {"create", "-m", "none", "-1"}}) {
        // The source tree exists, so the refusal checked below concerns the level and not a
        // missing path.
        args.insert(args.end(), {d / "x.stx", d / "tree"});
        RunResult r = Stowix(args);
        EXPECT_EQ(r.ExitStatus, 2) << args[1];
        EXPECT_NE(r.Stderr.find("has no compression levels"), std::string::npos) << r.Stderr;
        EXPECT_FALSE(fs::exists(d / "x.stx"));
    }
}

TEST(ArchiveCommands, KeyLocksEntries) {
    ScratchDir d;
    WriteFile(d / "secret.txt", TextLike(20000, 8));
    const std::string archive = d / "locked.stx";
    ASSERT_EQ(Stowix({"create", "-m", "rle", "-k", "0xC0FFEE", "-C", d / "", archive, "secret.txt"}).ExitStatus, 0);
    // Listing needs no key; only reading the data does.
    EXPECT_NE(Stowix({"list", archive}).Stdout.find("scrambled"), std::string::npos);

    RunResult t = Stowix({"test", archive});
    EXPECT_EQ(t.ExitStatus, 1);
    EXPECT_EQ(t.Stderr, "stowix: " + archive + ": \"secret.txt\": File locked -- valid key required\n");
    // A wrong key fails with the same status as no key at all.
    EXPECT_EQ(Stowix({"test", "-k", "12", archive}).ExitStatus, 1);
    EXPECT_EQ(Stowix({"test", "-k", "0xC0FFEE", archive}).ExitStatus, 0);

    RunResult x = Stowix({"extract", "-C", d / "out", "--mkdirs", archive});
    EXPECT_EQ(x.ExitStatus, 1);
    EXPECT_FALSE(fs::exists(d / "out/secret.txt"));
    // The key is the same number as before in decimal: 0xC0FFEE is 12648430. The folder is also
    // the one where the extraction without a key failed.
    ASSERT_EQ(Stowix({"extract", "-C", d / "out", "-k", "12648430", archive}).ExitStatus, 0);
    EXPECT_EQ(ReadFile(d / "out/secret.txt"), TextLike(20000, 8));
}

TEST(ArchiveCommands, ExtractChosenNames) {
    ScratchDir d;
    MakeTree(d / "tree");
    const std::string archive = d / "a.stx";
    ASSERT_EQ(Stowix({"create", "-m", "rle", "-C", d / "", archive, "tree"}).ExitStatus, 0);
    // Names match regardless of case and with either slash, but the files written keep the
    // spelling stored in the archive.
    RunResult x = Stowix({"extract", "-C", d / "out", archive, "TREE/README.TXT", "tree\\with space\\a file.txt"});
    ASSERT_EQ(x.ExitStatus, 0) << x.Stderr;
    EXPECT_EQ(FilesBelow(d / "out"), (std::vector<std::string>{"tree/readme.txt", "tree/with space/a file.txt"}));

    RunResult missing = Stowix({"extract", "-C", d / "out2", archive, "tree/nothing"});
    EXPECT_EQ(missing.ExitStatus, 1);
    EXPECT_TRUE(OneErrorLine(missing)) << missing.Stderr;
    // When no name matches, not even the target folder is made.
    EXPECT_FALSE(fs::exists(d / "out2"));
}

TEST(ArchiveCommands, CreateReportsStoredFallbackAndRefusesBadNames) {
    ScratchDir d;
    // Random bytes give the coder nothing to shorten, so the entry is stored as it is and -v says
    // so.
    WriteFile(d / "noise", RandomBytes(5000, 1));
    WriteFile(d / "empty", Bytes{});
    RunResult c = Stowix({"create", "-v", "-m", "lzh", "-C", d / "", d / "a.stx", "noise"});
    ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    EXPECT_NE(c.Stdout.find("could not make it smaller"), std::string::npos) << c.Stdout;

    RunResult up = Stowix({"create", "-C", d / "", d / "b.stx", "../x"});
    EXPECT_EQ(up.ExitStatus, 1);
    EXPECT_TRUE(OneErrorLine(up)) << up.Stderr;
    // An empty file is accepted next to others, as in MakeTree, but an archive with nothing except
    // empty data is refused.
    RunResult empty = Stowix({"create", "-C", d / "", d / "c.stx", "empty"});
    EXPECT_EQ(empty.ExitStatus, 1);
    EXPECT_FALSE(fs::exists(d / "c.stx"));
    fs::create_directories(d / std::string(200, 'l'));
    // The stored name has 200 + 1 + 60 = 261 bytes, over the limit of 255, while each part alone
    // is short enough for the host's file system.
    WriteFile(d / (std::string(200, 'l') + "/" + std::string(60, 'n')), Bytes(10, 1));
    RunResult longName = Stowix({"create", "-C", d / "", d / "d.stx", std::string(200, 'l')});
    EXPECT_EQ(longName.ExitStatus, 1);
    EXPECT_NE(longName.Stderr.find("at most 255"), std::string::npos) << longName.Stderr;
    EXPECT_FALSE(fs::exists(d / "d.stx"));
}

TEST(ArchiveCommands, BadArchivesGiveOneLineAndStatusOne) {
    ScratchDir d;
    WriteFile(d / "f.txt", TextLike(30000, 3));
    WriteFile(d / "g.txt", TextLike(30000, 4));
    const std::string good = d / "good.stx";
    ASSERT_EQ(Stowix({"create", "-m", "rle", "-C", d / "", good, "f.txt", "g.txt"}).ExitStatus, 0);
    const Bytes a = ReadFile(good);

    struct Case { const char* what; Bytes bytes; };
    std::vector<Case> cases;
    cases.push_back({"empty file", Bytes{}});
    cases.push_back({"cut in the header", Bytes(a.begin(), a.begin() + 10)});
    // The archive header takes 21 bytes, so byte 30 falls inside the first entry's header.
    cases.push_back({"cut in an entry header", Bytes(a.begin(), a.begin() + 30)});
    // Both sources have the same length, so a third of the archive should end within the first
    // entry's data.
    cases.push_back({"cut in the data", Bytes(a.begin(), a.begin() + static_cast<long>(a.size() / 3))});
    cases.push_back({"cut before the last entry", Bytes(a.begin(), a.end() - 1)});
    Bytes sig = a;
    // Each patched case starts from a fresh copy of the good archive, so it carries exactly one
    // defect.
    sig[0] = 'k';
    cases.push_back({"wrong signature", sig});
    Bytes type = a;
    type[12] = 2;
    cases.push_back({"wrong type", type});
    Bytes id = a;
    id[5] = 'X';
    cases.push_back({"unknown ID", id});
    Bytes damaged = a;
    // The flipped bits lie near the end, in the data of g.txt, and leave every header intact. XOR
    // with a nonzero value is certain to change the byte.
    damaged[a.size() - 100] ^= 0x55;
    cases.push_back({"damaged data", damaged});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WriteFile(d / "bad.stx", k.bytes);
        for (const char* cmd : {"list", "test", "extract"}) {
            // list does not check entry data, so this defect is invisible to it and there is no
            // error to expect.
            if (std::string(k.what) == "damaged data" && std::string(cmd) == "list") continue;
            std::vector<std::string> args = {cmd, d / "bad.stx"};
            if (std::string(cmd) == "extract") args = {cmd, "-C", d / "out", "--mkdirs", d / "bad.stx"};
            RunResult r = Stowix(args);
            EXPECT_EQ(r.ExitStatus, 1) << cmd << "\n" << r.Stdout;
            EXPECT_TRUE(OneErrorLine(r)) << cmd << ": " << r.Stderr;
            EXPECT_NE(r.Stderr.find("bad.stx"), std::string::npos) << r.Stderr;
        }
        // An extraction can write f.txt before it fails on g.txt, so the folder is cleared for the
        // next case.
        fs::remove_all(d / "out");
    }
}

TEST(ArchiveCommands, HelpAndUsage) {
    for (const char* cmd : {"create", "list", "test", "extract"}) {
        RunResult h = Stowix({cmd, "--help"});
        EXPECT_EQ(h.ExitStatus, 0) << cmd;
        EXPECT_NE(h.Stdout.find(std::string("usage: stowix ") + cmd), std::string::npos);
        EXPECT_EQ(Stowix({cmd}).ExitStatus, 2) << cmd;
        EXPECT_EQ(Stowix({cmd, "--bogus", "x"}).ExitStatus, 2) << cmd;
    }
    // Neither "a" nor "b" exists, yet the status is 2 and not 1: the command line is judged before
    // any file is opened.
    EXPECT_EQ(Stowix({"create", "-m", "zip", "a", "b"}).ExitStatus, 2);
    EXPECT_EQ(Stowix({"test", "-k", "not-a-number", "a"}).ExitStatus, 2);
}

TEST(ArchiveCommands, ExtractStaysInsideItsFolder) {
    ScratchDir d;
    TStowix c;
    TMemoryStream mem;
    TArchiveWriter w(c, mem, MethodRLE);
    // Every entry holds its own name as content, which shows afterwards which entry ended up in
    // which file. The name that climbs out comes last, after two that must be written.
    for (const char* name : {"link.txt", "ok.txt", "..\\evil.txt"}) {
        TMemoryStream src(FromString(name));
        w.AddStream(src, src.Size(), name, MethodRLE, 0x2D4E6B2F, 0x20);
    }
    w.Finish();
    WriteFile(d / "unsafe.stx", mem.Bytes());
    fs::create_directory(d / "out");
    WriteFile(d / "victim", std::string("untouched"));
    // The link stands where link.txt will be extracted and points outside the folder. Extraction
    // must replace the link itself; writing through it would change victim.
    fs::create_symlink(d / "victim", d / "out/link.txt");

    RunResult r = Stowix({"extract", "-C", d / "out", d / "unsafe.stx"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_TRUE(OneErrorLine(r)) << r.Stderr;
    EXPECT_NE(r.Stderr.find("Refused entry \"../evil.txt\""), std::string::npos) << r.Stderr;
    // From the folder out, "../evil.txt" would land here.
    EXPECT_FALSE(fs::exists(d / "evil.txt"));
    EXPECT_EQ(ReadFile(d / "out/ok.txt"), FromString("ok.txt"));
    EXPECT_FALSE(fs::is_symlink(d / "out/link.txt"));
    EXPECT_EQ(ReadFile(d / "out/link.txt"), FromString("link.txt"));
    EXPECT_EQ(ReadFile(d / "victim"), FromString("untouched"));
}

TEST(ArchiveCommands, ProgressBarOnATerminal) {
    ScratchDir d;
    WriteFile(d / "a.txt", TextLike(200000, 1));
    WriteFile(d / "b.txt", TextLike(300000, 2));
    const std::string archive = d / "p.stx";
    struct Case { std::vector<std::string> args; };
    // The order is fixed: create makes the archive that test and extract then read.
    for (const Case& k : {Case{{"create", "-m", "rle", "-C", d / "", archive, "a.txt", "b.txt"}},
                          Case{{"test", archive}},
                          Case{{"extract", "-C", d / "out", "--mkdirs", archive}}}) {
        SCOPED_TRACE(k.args[0]);
        int status = -1;
        std::string drawn = RunOnTerminal(k.args, status);
        EXPECT_EQ(status, 0) << drawn;
        EXPECT_NE(drawn.find("b.txt"), std::string::npos) << drawn;   // the entry's name
        EXPECT_NE(drawn.find("100%  all 100%"), std::string::npos) << drawn;  // entry and overall
        // Shares are padded to three places. With a.txt done, 200000 of 500000 bytes are 40%,
        // drawn as "all  40%" with two spaces, whereas "all 100%" has only one and cannot match.
        EXPECT_NE(drawn.find("all  "), std::string::npos) << drawn;  // an overall share below 100
        EXPECT_NE(drawn.find("\033[K"), std::string::npos);  // cleared at the end
    }
}

}  // namespace stowix
