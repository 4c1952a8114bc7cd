// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// stowix as tar and lha users expect it, second round: NAMEs at any depth
// and by exact case, --exclude, -T, --strip-components and lha's letters;
// empty folders that round-trip; links named on the command line; dates
// that do not depend on the time zone; what a key is; a stub as extract's
// ARCHIVE; the messages of the tool and the stub; scratch files and signals.

#include <gtest/gtest.h>
#include <signal.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "archive/archive_writer.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Has;
using testsupport::Lines;

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// The terminal stub of this build; empty when it is too large to carry a
// payload (a sanitizer build's).
std::string PackableStub() {
    const std::string stub = BinDir() + "/presetup-tty";
    return testsupport::PackableImage(stub) ? stub : std::string();
}

// Every path below root, relative and sorted; folders end in "/".
std::vector<std::string> TreeBelow(const std::string& root) {
    std::vector<std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.push_back(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

// Names that differ only in case, files at three depths, a name without a dot.
void MakeTree(const std::string& root) {
    fs::create_directories(root + "/docs/deep");
    fs::create_directories(root + "/n");
    WriteFile(root + "/a.txt", TextLike(300, 1));
    WriteFile(root + "/readme", TextLike(200, 2));
    WriteFile(root + "/docs/b.txt", TextLike(500, 3));
    WriteFile(root + "/docs/deep/c.TXT", TextLike(700, 4));
    WriteFile(root + "/n/case.txt", std::string("lower\n"));
    WriteFile(root + "/n/CASE.txt", std::string("upper\n"));
}

class TarHabits : public ::testing::Test {
protected:
    void SetUp() override {
        MakeTree(d / "tree");
        archive = d / "a.stx";
        RunResult c = Stowix({"create", "-q", "-C", d / "", archive, "tree"});
        ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    }
    ScratchDir d;
    std::string archive;
};

}  // namespace

// Which entries NAMEs, --exclude, -T and --strip-components pick, through
// extract (what lands on disk) and list (what is shown); "@A" is the
// archive, "@L" a list file holding "tree/docs" and "*.gz".
TEST_F(TarHabits, NamesPickEntriesAsTarDoes) {
    WriteFile(d / "list", std::string("tree/docs\r\n\n*.gz\n"));
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after "extract -C OUT"
        int status;
        std::vector<std::string> files;  // files below OUT
    };
    const std::vector<Case> cases = {
        {"a pattern without / at any depth", {"@A", "*.txt"}, 0,
         {"tree/a.txt", "tree/docs/b.txt", "tree/docs/deep/c.TXT", "tree/n/CASE.txt", "tree/n/case.txt"}},
        {"an exact name picks that entry alone", {"@A", "tree/n/case.txt"}, 0, {"tree/n/case.txt"}},
        {"the other exact name", {"@A", "tree/n/CASE.txt"}, 0, {"tree/n/CASE.txt"}},
        {"a name no entry carries exactly matches without case", {"@A", "TREE/N/CASE.TXT"}, 0,
         {"tree/n/CASE.txt", "tree/n/case.txt"}},
        {"a wildcard matches without case", {"@A", "tree/n/c*"}, 0, {"tree/n/CASE.txt", "tree/n/case.txt"}},
        {"a last part without wildcards at any depth", {"@A", "b.txt"}, 0, {"tree/docs/b.txt"}},
        {"a folder still takes what is below it", {"@A", "tree/docs"}, 0,
         {"tree/docs/b.txt", "tree/docs/deep/c.TXT"}},
        {"--exclude at any depth, without case", {"--exclude", "*.txt", "@A"}, 0, {"tree/readme"}},
        {"--exclude of a folder, repeated", {"--exclude", "tree/docs", "--exclude", "n", "@A"}, 0,
         {"tree/a.txt", "tree/n/CASE.txt", "tree/n/case.txt", "tree/readme"}},
        {"-T FILE: names one a line, a CR/LF list", {"-T", "@L", "@A"}, 1, {"tree/docs/b.txt", "tree/docs/deep/c.TXT"}},
        {"--strip-components 1", {"--strip-components", "1", "@A", "tree/docs"}, 0, {"docs/b.txt", "docs/deep/c.TXT"}},
        {"--strip-components 2 leaves out what has no more", {"--strip-components", "2", "@A"}, 0,
         {"CASE.txt", "b.txt", "case.txt", "deep/c.TXT"}},
        {"a NAME that matches nothing", {"@A", "tree/none"}, 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string out = d / "out";
        fs::remove_all(out);
        std::vector<std::string> args = {"extract", "-C", out};
        for (std::string a : k.args) args.push_back(a == "@A" ? archive : a == "@L" ? d / "list" : a);
        RunResult r = Stowix(args);
        EXPECT_EQ(r.ExitStatus, k.status) << r.Stderr;
        std::vector<std::string> files;
        for (const auto& f : TreeBelow(out))
            if (f.back() != '/') files.push_back(f);
        EXPECT_EQ(files, k.files);
        if (k.status != 0) {
            EXPECT_TRUE(Has(r.Stderr, "not in the archive")) << r.Stderr;
        }
    }
}

TEST_F(TarHabits, ListAndTestTakeNamesAndLhaLetters) {
    RunResult l = Stowix({"list", "--names", archive, "tree/docs/*"});
    EXPECT_EQ(l.ExitStatus, 0) << l.Stderr;
    EXPECT_EQ(Lines(l.Stdout), (std::vector<std::string>{"tree/docs/b.txt", "tree/docs/deep/c.TXT"}));
    RunResult none = Stowix({"list", archive, "nothing*"});
    EXPECT_EQ(none.ExitStatus, 1);
    EXPECT_TRUE(Has(none.Stderr, "not in the archive: nothing*")) << none.Stderr;
    RunResult t = Stowix({"test", "-v", archive, "*.TXT"});
    EXPECT_EQ(t.ExitStatus, 0) << t.Stderr;
    EXPECT_TRUE(Has(t.Stdout, "5 entries OK")) << t.Stdout;
    EXPECT_EQ(Stowix({"test", archive, "tree/none"}).ExitStatus, 1);
    // lha's letters: x, l, t, c.
    EXPECT_EQ(Stowix({"l", "--names", archive}).Stdout, Stowix({"list", "--names", archive}).Stdout);
    EXPECT_EQ(Stowix({"t", "-q", archive}).ExitStatus, 0);
    const std::string c = d / "c.stx";
    EXPECT_EQ(Stowix({"c", "-q", "-C", d / "", c, "tree/a.txt"}).ExitStatus, 0);
    EXPECT_EQ(Stowix({"x", "-q", "-C", d / "xl", c}).ExitStatus, 0);
    EXPECT_EQ(ReadFile(d / "xl/tree/a.txt"), ReadFile(d / "tree/a.txt"));
    // -q: only errors, on every command.
    for (const std::vector<std::string>& q : {std::vector<std::string>{"list", "-q", archive},
                                              {"test", "-q", archive},
                                              {"extract", "-q", "-C", d / "xq", archive}}) {
        RunResult r = Stowix(q);
        EXPECT_EQ(r.ExitStatus, 0) << q[0];
        EXPECT_EQ(r.Stdout + r.Stderr, "") << q[0];
    }
}

// create: --exclude, -T (also "-" with the archive on standard output),
// and an exclusion that empties a folder keeps the folder.
TEST_F(TarHabits, CreateTakesExcludeAndFilesFrom) {
    const std::string c = d / "c.stx";
    RunResult r = Stowix({"create", "-q", "--exclude", "*.txt", "--exclude", "tree/docs/deep", "-C", d / "", c, "tree"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(Lines(Stowix({"list", "--names", c}).Stdout), (std::vector<std::string>{"tree/docs", "tree/n", "tree/readme"}));
    WriteFile(d / "paths", std::string("tree/readme\ntree/n/case.txt\n"));
    RunResult t = Stowix({"create", "-q", "-T", d / "paths", "-C", d / "", c});
    ASSERT_EQ(t.ExitStatus, 0) << t.Stderr;
    EXPECT_EQ(Lines(Stowix({"list", "--names", c}).Stdout), (std::vector<std::string>{"tree/readme", "tree/n/case.txt"}));
    RunResult s = RunProgram({"/bin/sh", "-c", "cd \"$1\" && printf 'tree/a.txt\\n' | \"$2\" create -q -T - - > p.stx",
                              "sh", d.Path().string(), StowixPath()});
    ASSERT_EQ(s.ExitStatus, 0) << s.Stderr;
    EXPECT_EQ(Lines(Stowix({"list", "--names", d / "p.stx"}).Stdout), std::vector<std::string>{"tree/a.txt"});
    EXPECT_EQ(Stowix({"create", c}).ExitStatus, 2);  // no PATH at all
}

// Empty folders round-trip, a private one stays private; an archive of
// empty folders alone cannot be made; the stub makes them too, and pack
// takes such an archive.
TEST(TarHabitsFolders, EmptyFoldersRoundTrip) {
    ScratchDir d;
    fs::create_directories(d / "src/t/empty");
    fs::create_directories(d / "src/t/outer/inner");
    fs::create_directories(d / "src/t/mine");
    ::chmod((d / "src/t/mine").c_str(), 0700);
    WriteFile(d / "src/t/oxa_s32.exe", std::string("#!/bin/sh\nexit 0\n"));
    WriteFile(d / "src/t/outer/file.txt", TextLike(100, 7));
    const std::string a = d / "a.stx";
    RunResult c = Stowix({"create", "-C", d / "src/t", a, "."});
    ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    EXPECT_TRUE(Has(c.Stdout, "2 files and 3 empty folders")) << c.Stdout;
    RunResult l = Stowix({"list", a});
    EXPECT_TRUE(Has(l.Stdout, "----D-  00000000  -          empty")) << l.Stdout;
    RunResult x = Stowix({"extract", "-C", d / "out", a});
    ASSERT_EQ(x.ExitStatus, 0) << x.Stderr;
    const std::vector<std::string> tree = {"empty/", "mine/", "outer/", "outer/file.txt", "outer/inner/", "oxa_s32.exe"};
    EXPECT_EQ(TreeBelow(d / "out"), tree);
    struct stat st {};
    ASSERT_EQ(::stat((d / "out/mine").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Folder entries lie in the same place whatever -j, and through a pipe.
    RunResult j4 = Stowix({"create", "-q", "-j", "4", "-C", d / "src/t", d / "j4.stx", "."});
    RunResult piped = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -q - . > \"$3\"", "sh",
                                  d / "src/t", StowixPath(), d / "p.stx"});
    ASSERT_EQ(j4.ExitStatus + piped.ExitStatus, 0) << j4.Stderr << piped.Stderr;
    RunResult j1 = Stowix({"create", "-q", "-j", "1", "-C", d / "src/t", d / "j1.stx", "."});
    EXPECT_EQ(ReadFile(d / "j4.stx"), ReadFile(d / "j1.stx"));
    EXPECT_EQ(ReadFile(d / "p.stx"), ReadFile(d / "j1.stx"));
    // Extracting again over the folders is no error.
    EXPECT_EQ(Stowix({"extract", "-q", "-C", d / "out", a}).ExitStatus, 0);
    // The stub's expansion makes the folders too.
    if (const std::string image = PackableStub(); !image.empty()) {
        const std::string stub = d / "setup";
        WriteFile(d / "data", std::string("d"));
        RunResult p = Stowix({"pack", "-o", stub, "--archive", a, "--data", d / "data", "--stub", image});
        ASSERT_EQ(p.ExitStatus, 0) << p.Stderr;
        RunResult e = RunProgram({stub, "--extract", d / "stubout"});
        ASSERT_EQ(e.ExitStatus, 0) << e.Stderr;
        std::vector<std::string> withData = tree;
        withData.push_back("zdata1.dsk");
        std::sort(withData.begin(), withData.end());
        EXPECT_EQ(TreeBelow(d / "stubout"), withData);
    }
    // Empty folders alone: the total size would be 0, which reads as nothing.
    fs::create_directories(d / "only/a/b");
    RunResult only = Stowix({"create", d / "o.stx", d / "only"});
    EXPECT_EQ(only.ExitStatus, 1);
    EXPECT_TRUE(Has(only.Stderr, "empty folder")) << only.Stderr;
    EXPECT_FALSE(fs::exists(d / "o.stx"));
}

// A link named as a PATH: an error without --dereference, the file it
// points to with it; a link inside a folder: left out with a warning that
// -q silences.
TEST(TarHabitsFolders, LinksOnTheCommandLineNeedDereference) {
    ScratchDir d;
    fs::create_directories(d / "t");
    WriteFile(d / "t/real.txt", TextLike(50, 1));
    fs::create_symlink("real.txt", d / "t/link.txt");
    fs::create_symlink("t/real.txt", d / "top.txt");
    const std::string a = d / "a.stx";
    RunResult plain = Stowix({"create", "-C", d / "", a, "top.txt", "t"});
    EXPECT_EQ(plain.ExitStatus, 1);
    EXPECT_TRUE(Has(plain.Stderr, "top.txt\": it is a symbolic link (--dereference stores the file it points to)"))
        << plain.Stderr;
    EXPECT_TRUE(Has(plain.Stderr, "left out \"" + d / "t/link.txt" + "\": a symbolic link")) << plain.Stderr;
    RunResult deref = Stowix({"create", "--dereference", "-C", d / "", a, "top.txt", "t"});
    EXPECT_EQ(deref.ExitStatus, 0) << deref.Stderr;
    EXPECT_EQ(Lines(Stowix({"list", "--names", a}).Stdout), (std::vector<std::string>{"top.txt", "t/real.txt"}));
    RunResult quiet = Stowix({"create", "-q", "--dereference", "-C", d / "", a, "top.txt", "t"});
    EXPECT_EQ(quiet.ExitStatus, 0);
    EXPECT_EQ(quiet.Stdout + quiet.Stderr, "");
    EXPECT_EQ(Stowix({"create", "-h"}).ExitStatus, 0);  // -h stays help
}

// With SOURCE_DATE_EPOCH the archive's bytes do not depend on TZ; dates the
// format cannot hold are clamped with one line each.
TEST(TarHabitsDates, SourceDateEpochIsFreeOfTheTimeZone) {
    ScratchDir d;
    WriteFile(d / "f.txt", TextLike(400, 3));
    const auto stamp = [&](const std::string& name, std::time_t t) {
        fs::last_write_time(d / name, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(t)));
    };
    stamp("f.txt", 1700000000);
    int made = 0;
    auto make = [&](const std::string& tz, bool epoch) {
        std::vector<std::string> env = {"TZ=" + tz};
        if (epoch) env.push_back("SOURCE_DATE_EPOCH=1800000000");
        const std::string a = d / std::to_string(++made) + ".stx";
        RunResult r = Stowix({"create", "-q", "-C", d / "", a, "f.txt"}, "", env);
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
        return ReadFile(a);
    };
    EXPECT_EQ(make("UTC", true), make("Asia/Tokyo", true));
    EXPECT_NE(make("UTC", false), make("Asia/Tokyo", false));  // local time, as the format has it

    WriteFile(d / "old.txt", std::string("1975"));
    WriteFile(d / "late.txt", std::string("2150"));
    stamp("old.txt", 157766400);    // 1975-01-01
    stamp("late.txt", 5680281600);  // 2150-01-01
    RunResult c = Stowix({"create", "-C", d / "", d / "c.stx", "old.txt", "late.txt", "f.txt"}, "", {"TZ=UTC"});
    EXPECT_EQ(c.ExitStatus, 0) << c.Stderr;
    EXPECT_EQ(Lines(c.Stderr),
              (std::vector<std::string>{
                  "stowix: warning: \"old.txt\" is dated outside 1980..2107, which the format holds; stored as "
                  "1980-01-01 00:00:00",
                  "stowix: warning: \"late.txt\" is dated outside 1980..2107, which the format holds; stored as "
                  "2107-12-31 23:59:58"}));
    EXPECT_EQ(Stowix({"create", "-q", "-C", d / "", d / "c.stx", "old.txt"}).Stderr, "");
}

// A key: create says once what it is; list -v counts the scrambled entries
// and the table marks each.
TEST(TarHabitsKeys, CreateSaysWhatAKeyIs) {
    ScratchDir d;
    WriteFile(d / "text.txt", TextLike(4000, 1));
    WriteFile(d / "noise.bin", RandomBytes(3000, 2));  // stored: nothing smaller
    const std::string a = d / "k.stx";
    RunResult c = Stowix({"create", "-k", "77", "-C", d / "", a, "text.txt", "noise.bin"});
    ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    ASSERT_EQ(Lines(c.Stderr).size(), 1u) << c.Stderr;
    EXPECT_TRUE(Has(c.Stderr, "does not encrypt")) << c.Stderr;
    EXPECT_TRUE(Has(c.Stderr, "stay readable without it")) << c.Stderr;
    EXPECT_EQ(Stowix({"create", "-q", "-k", "77", "-C", d / "", a, "text.txt", "noise.bin"}).Stderr, "");
    RunResult l = Stowix({"list", "-v", a});
    EXPECT_TRUE(Has(l.Stdout, "1 scrambled (the key undoes it; it is no encryption), 1 readable as they are")) << l.Stdout;
    for (const std::string& line : Lines(l.Stdout)) {
        if (Has(line, "noise.bin")) {
            EXPECT_TRUE(Has(line, "  -  ")) << line;
        }
        if (Has(line, "text.txt")) {
            EXPECT_TRUE(Has(line, "scrambled")) << line;
        }
    }
    // What the note says: the stored entry comes out without the key.
    RunResult x = Stowix({"extract", "-O", a, "noise.bin"});
    EXPECT_EQ(x.ExitStatus, 0) << x.Stderr;
    EXPECT_EQ(FromString(x.Stdout), ReadFile(d / "noise.bin"));
}

// extract takes a stub as list and test do.
TEST_F(TarHabits, ExtractTakesAStub) {
    WriteFile(d / "image.bin", testsupport::WithStubMarker(RandomBytes(2000, 9)));
    WriteFile(d / "data", std::string("data"));
    const std::string stub = d / "setup.bin";
    ASSERT_EQ(Stowix({"pack", "-o", stub, "--archive", archive, "--data", d / "data", "--stub", d / "image.bin",
                      "--force"})
                  .ExitStatus,
              0);
    RunResult x = Stowix({"extract", "-C", d / "out", stub, "tree/docs"});
    ASSERT_EQ(x.ExitStatus, 0) << x.Stderr;
    EXPECT_EQ(ReadFile(d / "out/tree/docs/deep/c.TXT"), ReadFile(d / "tree/docs/deep/c.TXT"));
    RunResult o = Stowix({"extract", "-O", stub, "tree/readme"});
    EXPECT_EQ(FromString(o.Stdout), ReadFile(d / "tree/readme"));
    // A stub whose seal does not hold yields nothing.
    Bytes b = ReadFile(stub);
    b.at(b.size() - 60) ^= 0x01;
    WriteFile(stub, b);
    RunResult bad = Stowix({"extract", "-C", d / "bad", stub});
    EXPECT_EQ(bad.ExitStatus, 1);
    EXPECT_TRUE(Has(bad.Stderr, "the seal does not hold")) << bad.Stderr;
    EXPECT_FALSE(fs::exists(d / "bad"));
}

// The tool's messages: one clear line each.
TEST_F(TarHabits, ToolMessages) {
    // create's summary gives the archive's size.
    RunResult c = Stowix({"create", "-C", d / "", d / "s.stx", "tree/a.txt"});
    ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    EXPECT_EQ(Lines(c.Stdout), std::vector<std::string>{"1 file, 300 bytes -> " + d / "s.stx" + ", " +
                                                        std::to_string(fs::file_size(d / "s.stx")) + " bytes"});
    // -C below a file: one line, not one per entry.
    RunResult x = Stowix({"extract", "-C", "/dev/null/x", archive});
    EXPECT_EQ(x.ExitStatus, 1);
    EXPECT_EQ(Lines(x.Stderr), std::vector<std::string>{"stowix: cannot write below \"/dev/null/x\": \"/dev/null\" is "
                                                        "not a folder"});
    // info of an archive: no trailer made of its bytes, one error.
    RunResult i = Stowix({"info", archive});
    EXPECT_EQ(i.ExitStatus, 1);
    EXPECT_FALSE(Has(i.Stdout, "trailer:")) << i.Stdout;
    EXPECT_TRUE(Has(i.Stderr, "an archive, not a setup stub")) << i.Stderr;
    // -q silences the warnings that are no errors, pack's too.
    WriteFile(d / "image.bin", testsupport::WithStubMarker(RandomBytes(2000, 9)));
    WriteFile(d / "data", std::string("d"));
    RunResult forced = Stowix({"pack", "-q", "-o", d / "p.bin", "--archive", archive, "--data", d / "data", "--stub",
                               d / "image.bin", "--force"});
    EXPECT_EQ(forced.ExitStatus, 0) << forced.Stderr;
    EXPECT_EQ(forced.Stdout + forced.Stderr, "");
    EXPECT_TRUE(Has(Stowix({"pack", "-o", d / "p.bin", "--archive", archive, "--data", d / "data", "--stub",
                            d / "image.bin", "--force"})
                        .Stderr,
                    "warning"));
    // compress --help names every method it takes.
    const std::string help = Stowix({"compress", "--help"}).Stdout;
    for (const char* m : {"none", "rle", "lzh", "lh5"}) EXPECT_TRUE(Has(help, m)) << m;
    EXPECT_EQ(Stowix({"compress", "-m", "none", "--no-limit", d / "tree/a.txt", d / "copy"}).ExitStatus, 0);
}

// The stub's messages: the program's name leads each --extract line, paths
// in host words, a --tmpdir that is a file, an unreadable stub, a damaged
// size in --list.
TEST(TarHabitsStub, StubMessages) {
    const std::string image = PackableStub();
    if (image.empty()) GTEST_SKIP() << "this build's stub is too large to carry a payload";
    ScratchDir d;
    // "sub" a file, then "sub\x.bin" below it: the folder cannot be made.
    TStowix component;
    TMemoryStream mem;
    {
        TArchiveWriter w(component, mem, MethodLZH);
        for (const char* name : {"oxa_s32.exe", "sub", "sub\\x.bin"}) {
            TMemoryStream src(FromString(std::string("#!/bin/sh\nexit 0\n")));
            w.AddStream(src, src.Size(), name, MethodStored, 0x2D4E6B2F, 0x20);
        }
        w.Finish();
    }
    const std::string a = d / "a.stx", stub = d / "setup";
    WriteFile(a, mem.Bytes());
    WriteFile(d / "data", std::string("d"));
    RunResult p = Stowix({"pack", "-o", stub, "--archive", a, "--data", d / "data", "--stub", image});
    ASSERT_EQ(p.ExitStatus, 0) << p.Stderr;

    RunResult e = RunProgram({stub, "--extract", d / "e"});
    EXPECT_EQ(e.ExitStatus, 1);
    EXPECT_EQ(e.Stderr.rfind("setup: ", 0), 0u) << e.Stderr;
    EXPECT_TRUE(Has(e.Stderr, d / "e/sub")) << e.Stderr;
    EXPECT_FALSE(Has(e.Stderr, "\\")) << e.Stderr;
    EXPECT_FALSE(fs::exists(d / "e"));  // nothing half-written stays
    fs::create_directories(d / "full");
    WriteFile(d / "full/x", std::string("x"));
    RunResult full = RunProgram({stub, "--extract", d / "full"});
    EXPECT_EQ(full.Stderr.rfind("setup: ", 0), 0u) << full.Stderr;

    RunResult tmp = RunProgram({stub, "--yes", "--tmpdir", d / "data"});
    EXPECT_EQ(tmp.ExitStatus, 2);
    EXPECT_TRUE(Has(tmp.Stderr, "--tmpdir " + d / "data" + ": not a directory")) << tmp.Stderr;
    EXPECT_TRUE(Has(RunProgram({stub, "--yes", "--tmpdir", d / "none"}).Stderr, "no such directory"));

    // A stub its user may run but not read: the reason, not "too short".
    if (::geteuid() == 0 && OnPath("setpriv") && OnPath("useradd")) {
        const char* user = testsupport::kSecondUser;
        if (testsupport::HaveSecondUser()) {
            ::chmod(d.Path().c_str(), 0755);
            ::chmod(stub.c_str(), 0711);
            RunResult r = RunProgram({"setpriv", std::string("--reuid=") + user, std::string("--regid=") + user,
                                      "--clear-groups", stub, "--yes"},
                                     "", {"TMPDIR=/tmp"});
            EXPECT_EQ(r.ExitStatus, 1);
            EXPECT_TRUE(Has(r.Stderr, "cannot read the program's own file: Permission denied")) << r.Stderr;
            EXPECT_FALSE(Has(r.Stderr, "too short")) << r.Stderr;
            ::chmod(stub.c_str(), 0755);
        }
    }

    // A damaged size in --list: status 1 and no listing of the size.
    Bytes bytes = ReadFile(stub);
    const Bytes arc = ReadFile(a);
    const auto at = std::search(bytes.begin(), bytes.end(), arc.begin(), arc.end());
    ASSERT_NE(at, bytes.end());
    const std::size_t firstEntry = static_cast<std::size_t>(at - bytes.begin()) + 21;
    for (int i = 0; i < 4; ++i) bytes[firstEntry + 8 + static_cast<std::size_t>(i)] = "\x11\x00\x00\x5a"[i];
    WriteFile(stub, bytes);
    RunResult l = RunProgram({stub, "--list"});
    EXPECT_EQ(l.ExitStatus, 1);
    EXPECT_FALSE(Has(l.Stdout, "1509949457")) << l.Stdout;
    EXPECT_TRUE(Has(l.Stderr, "damaged")) << l.Stderr;
    RunResult tool = Stowix({"list", stub});
    EXPECT_EQ(tool.ExitStatus, 1);
    EXPECT_TRUE(Has(tool.Stderr, "the seal does not hold")) << tool.Stderr;
}

namespace {
// Starts stowix with args in dir and returns its process id.
pid_t StartStowix(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {StowixPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    return pid;
}

int ExitOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A name in dir that begins with prefix; empty when there is none.
std::string NameStartingWith(const std::string& dir, const std::string& prefix) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) return e.path().string();
    return {};
}
}  // namespace

// A signal during create or extract: the scratch file goes, the old file
// stays, the status is 128 + the signal.
TEST(TarHabitsSignals, SignalsRemoveScratchFiles) {
    ScratchDir d;
    fs::create_directories(d / "big");
    WriteFile(d / "big/noise.bin", RandomBytes(48u << 20, 5));
    WriteFile(d / "old.stx", std::string("the old archive"));
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const pid_t pid = StartStowix(d.Path().string(), {"create", "-q", "-j", "1", "-m", "lh5", "old.stx", "big"});
        ASSERT_TRUE(WaitUntil([&] { return !NameStartingWith(d.Path().string(), ".stowix-").empty(); }));
        ::kill(pid, sig);
        EXPECT_EQ(ExitOf(pid), 128 + sig);
        EXPECT_EQ(NameStartingWith(d.Path().string(), ".stowix-"), "");
        EXPECT_EQ(ReadFile(d / "old.stx"), FromString("the old archive"));
    }
    // extract: the entry under way goes, the file it would replace stays.
    ASSERT_EQ(Stowix({"create", "-q", "-m", "none", "-C", d / "", d / "a.stx", "big"}).ExitStatus, 0);
    fs::create_directories(d / "out/big");
    WriteFile(d / "out/big/noise.bin", std::string("old"));
    const pid_t pid = StartStowix(d.Path().string(), {"extract", "-q", "-C", "out", "a.stx"});
    ASSERT_TRUE(WaitUntil([&] { return !NameStartingWith(d / "out/big", ".stowix-partial-").empty(); }));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(ExitOf(pid), 128 + SIGTERM);
    EXPECT_EQ(NameStartingWith(d / "out/big", ".stowix-partial-"), "");
    EXPECT_EQ(ReadFile(d / "out/big/noise.bin"), FromString("old"));
}

}  // namespace stowix
