// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The stub as an installer, run as a real program: its options, its exit
// status, the terminal it hands to the setup program, and a shared
// temporary directory in which another user has planted things.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/support/test_support.h"

namespace stowix {

using testsupport::BinDir;
using testsupport::OnPath;
using testsupport::ReadFile;
using testsupport::ReadTextIfPresent;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::StowixPath;
using testsupport::WriteFile;

namespace {
namespace fs = std::filesystem;

bool Packable() { return testsupport::Packable("presetup-tty"); }
#define SKIP_UNLESS_PACKABLE() \
    if (!Packable()) GTEST_SKIP() << "presetup-tty is too large to carry a payload (sanitizer build)"

// A terminal stub whose setup program logs its arguments, where it ran and
// what it found, then ends with the status in the file "status" beside the
// log (0 when missing). The archive has a file in a subfolder.
struct Installer {
    ScratchDir dir;
    std::string shared = dir / "shared";
    std::string log = dir / "setup.log";
    std::string stub = dir / "setup.bin";

    explicit Installer(const std::string& body = "") {
        const std::string in = dir / "in";
        fs::create_directories(in + "/docs/more");
        fs::create_directories(shared);
        WriteFile(in + "/oxa_s32.exe",
                  "#!/bin/sh\n" + body + "d=$(cd \"$(dirname \"$0\")\" && pwd)\n"
                  "case \"$d\" in \"$SHARED\"/presetup.*) ;; *) echo \"not private: $d\" >> \"$LOG\";; esac\n"
                  "[ \"$(pwd)\" = \"$d\" ] && [ \"$TMP\" = \"$d\" ] && [ \"$TEMP\" = \"$d\" ] || echo \"bad env\" >> \"$LOG\"\n"
                  "cmp -s \"$d/docs/more/guide.txt\" \"$SRC/docs/more/guide.txt\" || echo \"no guide\" >> \"$LOG\"\n"
                  "cmp -s \"$d/zdata1.dsk\" \"$SRC/../data.bin\" || echo \"no data\" >> \"$LOG\"\n"
                  "for a in \"$@\"; do echo \"arg [$a]\"; done >> \"$LOG\"\n"
                  "echo \"caller $USER_PWD\" >> \"$LOG\"\n"
                  "echo genuine >> \"$LOG\"\n"
                  "exit $(cat \"$LOG.status\" 2>/dev/null || echo 0)\n");
        WriteFile(in + "/oxa.txt", testsupport::TextLike(30000, 3));
        WriteFile(in + "/docs/more/guide.txt", testsupport::TextLike(5000, 5));
        WriteFile(in + "/docs/more/tool.sh", std::string("#!/bin/sh\n"));
        ::chmod((in + "/docs/more/guide.txt").c_str(), 0644);
        ::chmod((in + "/docs/more/tool.sh").c_str(), 0755);
        WriteFile(dir / "data.bin", testsupport::RandomBytes(40000, 4));
        auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m lh5 \"$3\" oxa_s32.exe oxa.txt docs", "sh",
                             in, StowixPath(), dir / "payload.arc"});
        if (r.ExitStatus != 0) throw std::runtime_error("create: " + r.Stderr);
        r = RunProgram({StowixPath(), "pack", "-o", stub, "--archive", dir / "payload.arc", "--data", dir / "data.bin",
                        "--stub", BinDir() + "/presetup-tty"});
        if (r.ExitStatus != 0) throw std::runtime_error("pack: " + r.Stderr);
    }
    std::vector<std::string> Env() const {
        return {"TMP=" + shared, "STOWIX_NO_PAUSE=1", "SHARED=" + shared, "LOG=" + log,
                "SRC=" + (dir / "in")};
    }
    testsupport::RunResult Run(std::vector<std::string> args, const std::string& input = "") const {
        args.insert(args.begin(), stub);
        return RunProgram(args, input, Env());
    }
    bool SharedEmpty() const { return fs::is_empty(shared); }
};

// The permission bits of a file.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The last lines of a genuine run started from this process's directory.
std::string Genuine() { return "caller " + fs::current_path().string() + "\ngenuine\n"; }
}  // namespace

TEST(Installer, OptionsThatRunNothing) {
    SKIP_UNLESS_PACKABLE();
    Installer in;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;  // found in standard output / error
    } cases[] = {
        {{"--help"}, 0, "--yes", ""},
        {{"--version"}, 0, "setup.bin (stowix) ", ""},
        {{"--yes", "--licenses"}, 0, "zlib licence", ""},
        {{"--bogus"}, 2, "", "setup.bin: unknown option --bogus (see --help)\n"},
        {{"-x", "--yes"}, 2, "", "unknown option -x"},
        {{"stray"}, 2, "", "unexpected argument stray"},
        {{"--extract"}, 2, "", "--extract needs a directory"},
        {{"--tmpdir", "/no/such/dir", "--yes"}, 2, "", "--tmpdir /no/such/dir: no such directory"},
        {{"--list", "--check"}, 2, "", "one at a time"},
        {{"--list"}, -1, "", ""},
        {{"--check"}, -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        auto r = in.Run(c.args);
        if (c.status >= 0) {
            EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
        }
        EXPECT_NE(r.Stdout.find(c.out), std::string::npos) << r.Stdout;
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
            EXPECT_NE(r.Stderr.find(c.err), std::string::npos) << r.Stderr;
        }
        EXPECT_EQ(ReadTextIfPresent(in.log), "");
        EXPECT_TRUE(in.SharedEmpty());
    }
}

TEST(Installer, ExitStatusTable) {
    SKIP_UNLESS_PACKABLE();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string setupStatus;  // what the setup program returns
        bool noSetupProgram;
        int status;
        std::string err;
    } cases[] = {
        {"the setup program's own status", {"--yes"}, "", "7", false, 7, ""},
        {"success", {"-y"}, "", "", false, 0, ""},
        {"OK pressed in the dialog", {}, "\n", "5", false, 5, ""},
        {"Cancel", {}, "c", "", false, 3, ""},
        {"end of input before an answer", {}, "", "", false, 3, "use --yes"},
        {"launch error", {"--yes"}, "", "", true, 1, "setup.bin: Setup: Error during launching oxa_s??.exe! Error-Code:_2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installer in;
        if (!c.setupStatus.empty()) WriteFile(in.log + ".status", c.setupStatus);
        if (c.noSetupProgram) {
            // The same stub with an archive that holds no setup program.
            auto r = RunProgram({"/bin/sh", "-c", "cd \"$1/in\" && \"$2\" create -m lzh ../other.arc oxa.txt && { \"$2\" pack -o \"$3\" --force --archive ../other.arc --data ../data.bin --stub \"$4\" 2>/dev/null || \"$2\" pack -o \"$3\" --archive ../other.arc --data ../data.bin --stub \"$4\"; }",
                                 "sh", in.dir.Path().string(), StowixPath(), in.stub, BinDir() + "/presetup-tty"});
            ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
        }
        auto r = in.Run(c.args, c.input);
        EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
        if (!c.err.empty()) {
            EXPECT_NE(r.Stderr.find(c.err), std::string::npos) << r.Stderr;
        }
        // --yes writes nothing to standard output.
        if (!c.args.empty()) {
            EXPECT_EQ(r.Stdout, "");
        }
        EXPECT_EQ(ReadTextIfPresent(in.log).find("genuine") != std::string::npos, c.status != 3 && !c.noSetupProgram);
        EXPECT_TRUE(in.SharedEmpty());
    }
}

TEST(Installer, ArgumentsKeepTmpdirAndExtract) {
    SKIP_UNLESS_PACKABLE();
    ::umask(022);  // the modes below are what it leaves
    Installer in;
    const std::string elsewhere = in.dir / "elsewhere";
    fs::create_directories(elsewhere);
    // Arguments reach the setup program unchanged; --tmpdir wins over TMP
    // (the setup program is told to expect it there); --keep names the folder.
    auto env = in.Env();
    env.push_back("SHARED=" + elsewhere);
    auto r = RunProgram({in.stub, "--yes", "--keep", "--tmpdir", elsewhere, "--", "two words", "$HOME", "", "--yes",
                         "`id`;|"},
                        "", env);
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(in.log), "arg [two words]\narg [$HOME]\narg []\narg [--yes]\narg [`id`;|]\n" + Genuine());
    EXPECT_TRUE(in.SharedEmpty());
    const std::string kept = "setup.bin: the files are kept in " + elsewhere + "/presetup.";
    ASSERT_NE(r.Stderr.find(kept), std::string::npos) << r.Stderr;
    const std::string folder = r.Stderr.substr(r.Stderr.find(elsewhere), elsewhere.size() + 16);
    EXPECT_EQ(ReadTextIfPresent(folder + "/docs/more/guide.txt"), ReadTextIfPresent(in.dir / "in/docs/more/guide.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A program of the payload stays one, and a text stays a text.
    EXPECT_EQ(Mode(folder + "/docs/more/tool.sh"), 0755u);
    EXPECT_EQ(Mode(folder + "/docs/more/guide.txt"), 0644u);

    // --extract: the files with their folders and the data file, nothing run.
    const std::string out = in.dir / "out/new";
    r = in.Run({"--extract", out + "/"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(out + "/docs/more/guide.txt"), ReadTextIfPresent(in.dir / "in/docs/more/guide.txt"));
    EXPECT_EQ(ReadFile(out + "/zdata1.dsk"), ReadFile(in.dir / "data.bin"));
    EXPECT_EQ(ReadTextIfPresent(out + "/oxa_s32.exe"), ReadTextIfPresent(in.dir / "in/oxa_s32.exe"));
    EXPECT_EQ(Mode(out + "/docs/more/tool.sh"), 0755u);
    EXPECT_EQ(Mode(out + "/docs/more/guide.txt"), 0644u);
    EXPECT_EQ(ReadTextIfPresent(in.log), "arg [two words]\narg [$HOME]\narg []\narg [--yes]\narg [`id`;|]\n" + Genuine());
    // A folder that holds anything is refused and left as it was.
    r = in.Run({"--extract", out});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("not empty"), std::string::npos) << r.Stderr;
    EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 4);
}

TEST(Installer, SetupProgramGetsTheTerminalInItsOwnMode) {
    SKIP_UNLESS_PACKABLE();
    if (!OnPath("script") || !OnPath("stty")) GTEST_SKIP() << "no script or stty";
    // The setup program reads a line in the terminal's own mode: echo and
    // line editing on, Ctrl-C a signal.
    Installer in("stty -a > \"$LOG.stty\"; read answer; echo \"answer [$answer]\" >> \"$LOG\"\n");
    // Each key goes in once the terminal is there for it: Enter once the
    // dialog shows (script copies the terminal into "typescript" as it
    // goes), the answer once the setup program has noted its mode; the input
    // stays open until the answer is in the log.
    const char* keys = R"SH(
ts=$2
gate() { for i in $(seq 1200); do eval "$1" && return 0; sleep 0.025; done; return 1; }
{ gate 'grep -q "== " "$ts" 2>/dev/null'; printf '\n'; gate '[ -e "$LOG.stty" ]'; printf 'yes\n'
  gate 'grep -q answer "$LOG" 2>/dev/null'; } | script -qfec "\"$1\"" "$ts"
)SH";
    auto r = RunProgram({"/bin/sh", "-c", keys, "sh", in.stub, in.dir / "typescript"}, "", in.Env());
    EXPECT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(in.log), "answer [yes]\n" + Genuine());
    const std::string stty = ReadTextIfPresent(in.log + ".stty");
    for (const char* off : {"-icanon", "-isig", "-echo "}) EXPECT_EQ(stty.find(off), std::string::npos) << off << stty;
    EXPECT_NE(stty.find("icanon"), std::string::npos) << stty;
    EXPECT_TRUE(in.SharedEmpty());
}

// --yes has no reader for "Starting Setup.", so it does not pause: a run
// with the pause cannot end before two seconds by the tick count.
TEST(Installer, UnattendedRunsDoNotPause) {
    SKIP_UNLESS_PACKABLE();
    Installer in;
    std::vector<std::string> env = in.Env();
    env.erase(std::remove(env.begin(), env.end(), std::string("STOWIX_NO_PAUSE=1")), env.end());
    const auto start = std::chrono::steady_clock::now();
    auto r = RunProgram({in.stub, "--yes"}, "", env);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(in.log), Genuine());
    EXPECT_LT(took, std::chrono::milliseconds(2000));
}

TEST(Installer, TwoRunsAtOnceInOneTemporaryDirectory) {
    SKIP_UNLESS_PACKABLE();
    // Each setup program waits until both run, then finds its own files.
    Installer in("touch \"$LOG.$$\"; for i in $(seq 100); do [ $(ls \"$LOG\".[0-9]* | wc -l) -ge 2 ] && break; "
                 "sleep 0.05; done\n");
    auto r = RunProgram({"/bin/sh", "-c", "\"$1\" -y & a=$!; \"$1\" -y & b=$!; wait $a; x=$?; wait $b; echo $x $?", "sh",
                         in.stub},
                        "", in.Env());
    EXPECT_EQ(r.Stdout, "0 0\n") << r.Stderr;
    // The two write their lines in any order.
    std::string log = ReadTextIfPresent(in.log), want = Genuine() + Genuine();
    std::sort(log.begin(), log.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(log, want) << ReadTextIfPresent(in.log);
    EXPECT_TRUE(in.SharedEmpty());
}

TEST(Installer, CleanUpRemovesTheFolderWholeWithoutFollowingLinks) {
    SKIP_UNLESS_PACKABLE();
    // The setup program leaves files of any name, a read-only folder and
    // links that lead out of the folder.
    Installer in("d=$(dirname \"$0\"); mkdir -p \"$d/left/ro/deep\"; echo x > \"$d/left/ro/deep/f\"; "
                 "chmod 500 \"$d/left/ro\"; echo y > \"$d/other.name\"; ln -s \"$SRC\" \"$d/dirlink\"; "
                 "ln -s \"$SRC/oxa.txt\" \"$d/left/filelink\"\n");
    const std::string outside = in.dir / "in/oxa.txt";
    const std::string before = ReadTextIfPresent(outside);
    auto r = in.Run({"--yes"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(in.log), Genuine());
    EXPECT_TRUE(in.SharedEmpty());
    EXPECT_EQ(ReadTextIfPresent(outside), before);
    EXPECT_TRUE(fs::exists(in.dir / "in/docs/more/guide.txt"));
}

}  // namespace stowix

namespace stowix {
namespace {
// What the setup program saw of makeself's habits: where it ran and the
// installer's own folder.
const char kWhereBody[] = "echo \"ran in $(pwd)\" >> \"$LOG\"; echo \"source $SETUP_SOURCE\" >> \"$LOG\"\n";
}  // namespace

// --quiet, --noexec, --target and SETUP_SOURCE, each through the real stub.
TEST(Installer, MakeselfHabits) {
    SKIP_UNLESS_PACKABLE();
    Installer in(kWhereBody);
    const std::string source = "source " + in.dir.Path().string() + "\n";
    const std::string target = in.dir / "target/new";
    const std::string full = in.dir / "full";
    fs::create_directories(full);
    WriteFile(full + "/left.txt", "x");
    const std::string notDir = in.dir / "plain";
    WriteFile(notDir, "x");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string ranIn;   // empty: the setup program does not run
        std::string stderrHas;
    };
    const Case cases[] = {
        // SETUP_SOURCE is the installer's folder, USER_PWD stays the caller's.
        {{"--yes"}, 0, "private", ""},
        {{"--yes", "--target", target}, 0, target, "the files are kept in " + target},
        {{"--yes", "--target", full}, 1, "", "--target " + full + ": the folder is not empty"},
        {{"--yes", "--target", notDir}, 1, "", "not a directory"},
        {{"--yes", "--target", "/"}, 1, "", "not empty"},
        {{"--yes", "--target"}, 2, "", "--target needs a directory"},
        {{"--yes", "--target", target, "--noexec"}, 2, "", "go one at a time"},
        {{"--yes", "--target", target, "--tmpdir", in.shared}, 2, "", "go one at a time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        fs::remove(in.log);
        const auto r = in.Run(c.args);
        EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
        EXPECT_NE(r.Stderr.find(c.stderrHas), std::string::npos) << r.Stderr;
        const std::string log = ReadTextIfPresent(in.log);
        if (c.ranIn.empty()) {
            EXPECT_EQ(log, "");
        } else if (c.ranIn == "private") {
            EXPECT_EQ(log.find("ran in " + in.shared + "/presetup."), 0u) << log;
            EXPECT_NE(log.find(source + Genuine()), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("ran in " + c.ranIn + "\n" + source), 0u) << log;
            EXPECT_NE(log.find(Genuine()), std::string::npos) << log;
        }
        EXPECT_TRUE(in.SharedEmpty());
    }
    // --target keeps DIR, made 0700, with the files in it; a second run into
    // it is refused, since it now holds something.
    EXPECT_EQ(Mode(target), 0700u);
    EXPECT_EQ(ReadTextIfPresent(target + "/docs/more/guide.txt"), ReadTextIfPresent(in.dir / "in/docs/more/guide.txt"));
    EXPECT_EQ(ReadFile(target + "/zdata1.dsk"), ReadFile(in.dir / "data.bin"));
    auto r = in.Run({"--yes", "--target", target});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("not empty"), std::string::npos) << r.Stderr;
    // A relative DIR is the caller's.
    r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" --yes --target rel/dir", "sh", in.dir / "target", in.stub}, "",
                   in.Env());
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(in.log).find("ran in " + (in.dir / "target/rel/dir") + "\n"), 0u);

    // --noexec: the files expanded and kept, nothing run, the path alone on
    // standard output.
    fs::remove(in.log);
    r = in.Run({"--yes", "--noexec"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(in.log), "");
    ASSERT_EQ(r.Stdout.find(in.shared + "/presetup."), 0u) << r.Stdout;
    const std::string kept = r.Stdout.substr(0, r.Stdout.size() - 1);
    EXPECT_EQ(r.Stdout.back(), '\n');
    EXPECT_EQ(Mode(kept), 0700u);
    EXPECT_EQ(ReadFile(kept + "/zdata1.dsk"), ReadFile(in.dir / "data.bin"));
    EXPECT_EQ(ReadTextIfPresent(kept + "/oxa_s32.exe"), ReadTextIfPresent(in.dir / "in/oxa_s32.exe"));
    fs::remove_all(kept);
}

// The folders the stub is given are host paths of any length: a temporary
// directory (TMP or --tmpdir), --target and --extract below a folder whose
// path is longer than 300 bytes all work, as does the installer in such a
// folder, and the setup program is told the whole path. Only what the archive stores is held to 255 bytes.
TEST(Installer, FoldersOfAnyLength) {
    SKIP_UNLESS_PACKABLE();
    Installer in(kWhereBody);
    std::string deep = in.dir / "deep";
    while (deep.size() <= 300) deep += "/" + std::string(60, 'd');
    fs::create_directories(deep);
    const std::string source = "source " + in.dir.Path().string() + "\n";
    auto env = in.Env();
    env.push_back("SHARED=" + deep);  // where the script looks for the private folder
    // TMP, then --tmpdir (TMP names a folder that holds nothing of the run).
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option);
        fs::remove(in.log);
        auto e = env;
        if (!option) e.push_back("TMP=" + deep);
        std::vector<std::string> args = {in.stub, "--yes"};
        if (option) args.insert(args.end(), {"--tmpdir", deep});
        const auto r = RunProgram(args, "", e);
        ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
        const std::string log = ReadTextIfPresent(in.log);
        EXPECT_EQ(log.find("ran in " + deep + "/presetup."), 0u) << log;
        EXPECT_NE(log.find(source + Genuine()), std::string::npos) << log;  // TMP, TEMP and the files checked
        EXPECT_TRUE(fs::is_empty(deep));  // cleaned up
        EXPECT_TRUE(in.SharedEmpty());
    }
    // The installer itself in the long folder: it reads its own payload and
    // tells the setup program its folder whole.
    fs::remove(in.log);
    const std::string moved = deep + "/setup.bin";
    fs::copy_file(in.stub, moved);
    auto r = RunProgram({moved, "--yes"}, "", in.Env());
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_NE(ReadTextIfPresent(in.log).find("source " + deep + "\n" + Genuine()), std::string::npos)
        << ReadTextIfPresent(in.log);
    fs::remove(moved);
    // --target: made below the long folder, run in and kept.
    fs::remove(in.log);
    const std::string target = deep + "/target/new";
    r = in.Run({"--yes", "--target", target});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(in.log).find("ran in " + target + "\n" + source), 0u) << ReadTextIfPresent(in.log);
    EXPECT_NE(r.Stderr.find("the files are kept in " + target), std::string::npos) << r.Stderr;
    EXPECT_EQ(Mode(target), 0700u);
    EXPECT_EQ(ReadFile(target + "/zdata1.dsk"), ReadFile(in.dir / "data.bin"));
    EXPECT_EQ(ReadTextIfPresent(target + "/docs/more/guide.txt"), ReadTextIfPresent(in.dir / "in/docs/more/guide.txt"));

    // --extract below it, with a stored name of 255 bytes (the most that
    // fits; only extracted, so no setup program is packed): the host path
    // is longer than 550 bytes. One byte more is refused where the archive
    // is made.
    const std::string names = in.dir / "names";
    const std::string longest = std::string(120, 'a') + "/" + std::string(134, 'b');
    ASSERT_EQ(longest.size(), 255u);
    fs::create_directories(names + "/" + std::string(120, 'a'));
    WriteFile(names + "/" + longest, "longest");
    r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create \"$3\" \"$4\"", "sh", names, StowixPath(),
                    in.dir / "names.arc", longest});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    WriteFile(names + "/" + longest + "b", "one more");
    r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create \"$3\" \"$4\"", "sh", names, StowixPath(),
                    in.dir / "refused.arc", longest + "b"});
    EXPECT_NE(r.ExitStatus, 0);
    EXPECT_NE(r.Stderr.find("its stored name has 256 bytes, at most 255 fit"), std::string::npos) << r.Stderr;
    const std::string packed = in.dir / "names.bin";
    r = RunProgram({StowixPath(), "pack", "--force", "-o", packed, "--archive", in.dir / "names.arc", "--data",
                    in.dir / "data.bin", "--stub", BinDir() + "/presetup-tty"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const std::string out = deep + "/out/new";
    r = RunProgram({packed, "--extract", out}, "", in.Env());
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_NE(r.Stdout.find("written to " + out), std::string::npos) << r.Stdout;
    EXPECT_EQ(ReadTextIfPresent(out + "/" + longest), "longest");
    EXPECT_GT((out + "/" + longest).size(), 550u);
    EXPECT_EQ(ReadFile(out + "/zdata1.dsk"), ReadFile(in.dir / "data.bin"));
    // An archive made by hand whose entry says 256 bytes of name: the stub
    // refuses it and writes nothing, below the long folder as anywhere.
    testsupport::Bytes arc = ReadFile(in.dir / "names.arc");
    const std::string a120(120, 'a');
    const auto name = std::search(arc.begin(), arc.end(), a120.begin(), a120.end());
    ASSERT_NE(name, arc.end());
    const std::ptrdiff_t header = name - arc.begin() - 25;  // the 25-byte header, its name length first
    ASSERT_GE(header, 0);
    ASSERT_EQ(arc[static_cast<std::size_t>(header)], 255);
    arc[static_cast<std::size_t>(header)] = 0;
    arc[static_cast<std::size_t>(header) + 1] = 1;
    arc.insert(name + 255, static_cast<uint8_t>('b'));
    WriteFile(in.dir / "long.arc", arc);
    r = RunProgram({StowixPath(), "pack", "--force", "-o", packed, "--archive", in.dir / "long.arc", "--data",
                    in.dir / "data.bin", "--stub", BinDir() + "/presetup-tty"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const std::string refused = deep + "/out/refused";
    r = RunProgram({packed, "--extract", refused}, "", in.Env());
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("the header of entry 1 gives a name length no name has"), std::string::npos) << r.Stderr;
    EXPECT_FALSE(fs::exists(refused));
}

// --info says what `stowix info` says of the same file (the stub names
// itself by its full path and does not guess which program it is); a
// damaged file is named as such.
TEST(Installer, InfoIsWhatTheToolSays) {
    SKIP_UNLESS_PACKABLE();
    Installer in;
    auto tool = RunProgram({StowixPath(), "info", in.stub});
    ASSERT_EQ(tool.ExitStatus, 0) << tool.Stderr;
    auto r = in.Run({"--info"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    std::string expected;
    std::istringstream lines(tool.Stdout);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("program:", 0) == 0) continue;
        if (line.rfind("file:", 0) == 0) line.replace(line.find(in.stub), in.stub.size(), in.stub);
        expected += line + "\n";
    }
    EXPECT_EQ(r.Stdout, expected);
    EXPECT_NE(r.Stdout.find("setup:       oxa_s32.exe"), std::string::npos) << r.Stdout;
    EXPECT_EQ(ReadTextIfPresent(in.log), "");

    testsupport::Bytes bytes = ReadFile(in.stub);
    bytes[bytes.size() - 40] ^= 0x55;
    WriteFile(in.stub, bytes);
    r = in.Run({"--info"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stdout.find("seal:        does not hold"), std::string::npos) << r.Stdout;
    EXPECT_NE(r.Stderr.find("damaged stub: the seal does not hold"), std::string::npos) << r.Stderr;
}

// --quiet on a terminal: no progress line, only errors; without it --yes
// draws its progress there.
TEST(Installer, QuietDrawsNoProgress) {
    SKIP_UNLESS_PACKABLE();
    if (!OnPath("script")) GTEST_SKIP() << "no script";
    Installer in;
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        fs::remove(in.log);
        auto r = RunProgram({"/bin/sh", "-c", std::string("script -qec \"\\\"$1\\\" --yes") + (quiet ? " -q" : "") +
                                                  "\" /dev/null </dev/null",
                             "sh", in.stub},
                            "", in.Env());
        EXPECT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;
        EXPECT_EQ(ReadTextIfPresent(in.log), Genuine());
        if (quiet) EXPECT_EQ(r.Stdout, "");
        else EXPECT_NE(r.Stdout.find('['), std::string::npos) << r.Stdout;
    }
    // The errors still show: a damaged file says so under --quiet.
    testsupport::Bytes bytes = ReadFile(in.stub);
    bytes[bytes.size() - 40] ^= 0x55;
    WriteFile(in.stub, bytes);
    const auto r = in.Run({"--yes", "--quiet"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("File corrupted"), std::string::npos) << r.Stderr;
}

}  // namespace stowix
