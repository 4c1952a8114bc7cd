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

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

RunResult Stowix(std::vector<std::string> args, const std::string& stdinData = "") {
    args.insert(args.begin(), StowixPath());
    return RunProgram(args, stdinData);
}

// stowix with standard input a real pipe (no seeking, no size) fed from file.
RunResult StowixFromPipe(const std::string& file, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "f=$1; shift; cat \"$f\" | \"$0\" \"$@\"", StowixPath(), file};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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
        std::vector<std::string> stored;  // list -q of the archive; empty: no archive
        std::vector<std::string> stderrLines;
        std::vector<std::string> stdoutLines;
    };
    const std::string longDir(200, 'd');
    const std::string longFile(60, 'f');
    const std::vector<Case> cases = {
        {"a name with a backslash", {"src/back\\slash.txt", "src/ok.txt"}, {"src"}, 1, {"src/ok.txt"},
         {"stowix: cannot store \"@S/src/back\\\\slash.txt\": a name with \"\\\" cannot be stored (it would become a folder)"},
         {"1 file, 5 bytes -> 5 in @A"}},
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
          "2 files, 10 bytes -> 10 in @A"}},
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
        RunResult l = Stowix({"list", "-q", arc});
        EXPECT_EQ(Lines(l.Stdout), k.stored);
    }
}
