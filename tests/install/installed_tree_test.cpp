// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// cmake --install into a scratch prefix, then use what landed there as a
// user would: stowix packs with the installed stubs, and the example program
// builds against the installed library with find_package and with
// pkg-config and expands an archive that stowix made.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

std::string BuildDir() { return fs::path(BinDir()).parent_path().string(); }

// Installs this build into a fresh prefix inside scratch.
std::string Install(const ScratchDir& scratch) {
    const std::string prefix = scratch / "prefix";
    RunResult r = RunProgram({STOWIX_TEST_CMAKE, "--install", BuildDir(), "--prefix", prefix});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;
    return prefix;
}

std::string Describe(const RunResult& r) { return "exit " + std::to_string(r.ExitStatus) + "\n" + r.Stdout + r.Stderr; }

// A payload with a setup program, for pack.
std::string MakePayload(const ScratchDir& scratch, const std::string& stowix) {
    fs::create_directories(scratch / "payload");
    WriteFile(scratch / "payload/oxa_s32.exe", std::string("#!/bin/sh\nexit 0\n"));
    WriteFile(scratch / "payload/setup.inf", TextLike(3000, 7));
    WriteFile(scratch / "data.bin", RandomBytes(500, 8));
    const std::string archive = scratch / "payload.arc";
    RunResult r = RunProgram({stowix, "create", archive, "-C", scratch / "payload", "."});
    EXPECT_EQ(r.ExitStatus, 0) << Describe(r);
    return archive;
}

// True when the file at `path` begins with every byte of the file at `image`.
bool StartsWith(const std::string& path, const std::string& image) {
    Bytes whole = ReadFile(path), head = ReadFile(image);
    return !head.empty() && whole.size() >= head.size() && std::equal(head.begin(), head.end(), whole.begin());
}

// A small tree with a subfolder, archived by the build's stowix.
std::string MakeArchive(const ScratchDir& scratch) {
    fs::create_directories(scratch / "tree/sub/deeper");
    WriteFile(scratch / "tree/a.txt", TextLike(20000, 1));
    WriteFile(scratch / "tree/sub/b.bin", RandomBytes(3000, 2));
    WriteFile(scratch / "tree/sub/deeper/c.txt", TextLike(100, 3));
    const std::string archive = scratch / "tree.arc";
    RunResult r = RunProgram({StowixPath(), "create", "-m", "lh5", archive, "-C", scratch / "tree", "."});
    EXPECT_EQ(r.ExitStatus, 0) << Describe(r);
    return archive;
}

void ExpectTreeExpanded(const ScratchDir& scratch, const std::string& out) {
    for (const char* f : {"a.txt", "sub/b.bin", "sub/deeper/c.txt"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(ReadFile(out + "/" + f), ReadFile(scratch / (std::string("tree/") + f)));
    }
}

// Builds an example of examples/ with CMake against the installed prefix,
// with no C++ standard of its own: the package's target brings it. Returns
// the program's path.
std::string BuildWithFindPackage(const ScratchDir& scratch, const std::string& prefix, const std::string& example) {
    const std::string build = scratch / ("build-" + example);
    RunResult r = RunProgram({STOWIX_TEST_CMAKE, "-S", SourceDir() + "/examples/" + example, "-B", build, "-G",
                              "Ninja", "-DCMAKE_PREFIX_PATH=" + prefix,
                              std::string("-DCMAKE_CXX_COMPILER=") + STOWIX_TEST_CXX});
    EXPECT_EQ(r.ExitStatus, 0) << Describe(r);
    r = RunProgram({STOWIX_TEST_CMAKE, "--build", build});
    EXPECT_EQ(r.ExitStatus, 0) << Describe(r);
    return build + "/" + example;
}

std::vector<std::string> Words(const std::string& s);

// Builds an example with the compiler alone and pkg-config's flags, no
// -std of its own: the .pc file's Cflags bring it.
std::string BuildWithPkgConfig(const ScratchDir& scratch, const std::string& prefix, const std::string& example) {
    const std::string pcPath = "PKG_CONFIG_PATH=" + prefix + "/lib/pkgconfig";
    RunResult flags = RunProgram({"/usr/bin/env", "pkg-config", "--cflags", "--libs", "stowix"}, "", {pcPath});
    EXPECT_EQ(flags.ExitStatus, 0) << Describe(flags);
    const std::string program = scratch / ("pc-" + example);
    std::vector<std::string> argv = {STOWIX_TEST_CXX, SourceDir() + "/examples/" + example + "/main.cpp"};
    for (const auto& w : Words(flags.Stdout)) argv.push_back(w);
    argv.insert(argv.end(), {"-o", program});
    RunResult r = RunProgram(argv);
    EXPECT_EQ(r.ExitStatus, 0) << Describe(r);
    return program;
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

TEST(InstalledTree, EverythingLandsInItsUsualPlace) {
    ScratchDir scratch;
    const std::string prefix = Install(scratch);
    for (const char* f : {"bin/stowix", "libexec/stowix/presetup", "libexec/stowix/presetup-tty",
                          "share/man/man1/stowix.1", "share/man/man1/presetup.1", "lib/libstowix.a",
                          "lib/cmake/stowix/stowixConfig.cmake", "lib/cmake/stowix/stowixConfigVersion.cmake",
                          "lib/pkgconfig/stowix.pc", "include/stowix/archive/stowix.h",
                          "include/stowix/archive/archive_listing.h", "include/stowix/archive/archive_writer.h",
                          "include/stowix/archive/method_names.h",
                          "include/stowix/platform/rtl/streams.h"}) {
        SCOPED_TRACE(f);
        struct stat st {};
        ASSERT_EQ(::stat((prefix + "/" + f).c_str(), &st), 0);
        const bool program = std::string(f).rfind("bin/", 0) == 0 || std::string(f).rfind("libexec/", 0) == 0;
        EXPECT_EQ((st.st_mode & S_IXUSR) != 0, program);
    }
}

// The installed stowix takes its stubs from the install, also after the
// whole tree has moved; a bare --stub name is looked up in the same place.
TEST(InstalledTree, PackFindsTheInstalledStubs) {
    ScratchDir scratch;
    const std::string installed = Install(scratch);
    const std::string prefix = scratch / "moved";
    fs::rename(installed, prefix);
    const std::string stowix = prefix + "/bin/stowix";
    const std::string archive = MakePayload(scratch, stowix);
    struct Case {
        std::vector<std::string> stubOption;
        const char* image;
    } cases[] = {{{}, "presetup"}, {{"--stub", "presetup-tty"}, "presetup-tty"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const std::string out = scratch / (std::string("setup-") + c.image);
        std::vector<std::string> argv = {stowix, "pack", "-o", out, "--archive", archive, "--data", scratch / "data.bin"};
        argv.insert(argv.end(), c.stubOption.begin(), c.stubOption.end());
        RunResult r = RunProgram(argv);
        const std::string image = prefix + "/libexec/stowix/" + c.image;
        if (!testsupport::PackableImage(image)) {
            // A sanitizer build's stub is too large to carry a payload; the
            // refusal shows which program was taken.
            EXPECT_EQ(r.ExitStatus, 1);
            EXPECT_NE(r.Stderr.find("\"" + image + "\""), std::string::npos) << r.Stderr;
            continue;
        }
        ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
        EXPECT_TRUE(StartsWith(out, image));
    }
}

// A stowix copied away from its stubs says where it looked and what to do.
TEST(InstalledTree, StowixWithoutStubsNamesThePlacesAndTheOption) {
    ScratchDir scratch;
    fs::create_directories(scratch / "alone/bin");
    const std::string stowix = scratch / "alone/bin/stowix";
    fs::copy_file(StowixPath(), stowix);
    const std::string archive = MakePayload(scratch, stowix);
    RunResult r = RunProgram({stowix, "pack", "-o", scratch / "setup", "--archive", archive, "--data",
                              scratch / "data.bin"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find(scratch / "alone/bin/presetup"), std::string::npos) << r.Stderr;
    EXPECT_NE(r.Stderr.find(scratch / "alone/libexec/stowix/presetup"), std::string::npos) << r.Stderr;
    EXPECT_NE(r.Stderr.find("--stub"), std::string::npos) << r.Stderr;
    EXPECT_EQ(r.Stderr.find('\n'), r.Stderr.size() - 1) << "one line: " << r.Stderr;
    EXPECT_FALSE(fs::exists(scratch / "setup"));
}

TEST(InstalledTree, ExampleBuildsWithFindPackageAndExpandsAnArchive) {
    ScratchDir scratch;
    const std::string prefix = Install(scratch);
    const std::string build = scratch / "example";
    RunResult r = RunProgram({STOWIX_TEST_CMAKE, "-S", SourceDir() + "/examples/expand-archive", "-B", build,
                              "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + prefix,
                              std::string("-DCMAKE_CXX_COMPILER=") + STOWIX_TEST_CXX});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
    r = RunProgram({STOWIX_TEST_CMAKE, "--build", build});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);

    const std::string archive = MakeArchive(scratch);
    r = RunProgram({build + "/expand-archive", archive, scratch / "out"});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
    ExpectTreeExpanded(scratch, scratch / "out");
    // Each file is named, with its progress.
    EXPECT_NE(r.Stdout.find("sub/deeper/c.txt 100%"), std::string::npos) << r.Stdout;

    r = RunProgram({build + "/expand-archive", scratch / "missing.arc"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("missing.arc"), std::string::npos) << r.Stderr;
}

TEST(InstalledTree, ExampleBuildsWithPkgConfig) {
    if (!OnPath("pkg-config")) GTEST_SKIP() << "pkg-config is not installed";
    ScratchDir scratch;
    const std::string prefix = Install(scratch);
    const std::string program = BuildWithPkgConfig(scratch, prefix, "expand-archive");
    ASSERT_TRUE(fs::exists(program));

    const std::string archive = MakeArchive(scratch);
    RunResult r = RunProgram({program, archive, scratch / "out"});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
    ExpectTreeExpanded(scratch, scratch / "out");
}

// create-archive and list-archive, built against the installed library:
// what the one writes, the other lists, and the stowix tool lists and
// extracts byte for byte (a key, lh5's highest level, a folder that holds
// nothing); a failed run leaves no archive behind.
TEST(InstalledTree, CreateAndListExamplesRoundTripThroughTheTool) {
    ScratchDir scratch;
    const std::string prefix = Install(scratch);
    const std::string create = BuildWithFindPackage(scratch, prefix, "create-archive");
    const std::string list = BuildWithFindPackage(scratch, prefix, "list-archive");
    ASSERT_TRUE(fs::exists(create) && fs::exists(list));

    fs::create_directories(scratch / "tree/sub/deeper");
    fs::create_directories(scratch / "tree/sub/empty");
    WriteFile(scratch / "tree/a.txt", TextLike(20000, 1));
    WriteFile(scratch / "tree/sub/b.bin", RandomBytes(3000, 2));
    WriteFile(scratch / "tree/sub/deeper/c.txt", TextLike(100, 3));
    const std::string archive = scratch / "made.arc";
    RunResult r = RunProgram({create, "-m", "lh5", "-l", "9", "-k", "4660", "-C", scratch / "tree", archive, "a.txt",
                              "sub"});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);

    r = RunProgram({list, archive});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
    for (const char* line : {"lh5", "scrambled  a.txt", "sub/deeper/c.txt", "sub/empty/"}) {
        EXPECT_NE(r.Stdout.find(line), std::string::npos) << line << "\n" << r.Stdout;
    }
    // The random file does not compress: stored, readable without the key.
    EXPECT_NE(r.Stdout.find("none       3000       3000"), std::string::npos) << r.Stdout;

    r = RunProgram({StowixPath(), "list", "--names", archive});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
    EXPECT_EQ(r.Stdout, "sub/empty\na.txt\nsub/b.bin\nsub/deeper/c.txt\n");
    r = RunProgram({StowixPath(), "extract", "-k", "4660", "-C", scratch / "out", archive});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
    ExpectTreeExpanded(scratch, scratch / "out");
    EXPECT_TRUE(fs::is_directory(scratch / "out/sub/empty"));

    // A damaged archive: listed up to the damage, and said so.
    Bytes whole = ReadFile(archive);
    WriteFile(scratch / "cut.arc", Bytes(whole.begin(), whole.end() - 10));
    r = RunProgram({list, scratch / "cut.arc"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stdout.find("a.txt"), std::string::npos) << r.Stdout;
    EXPECT_NE(r.Stderr.find("cut short at entry \"sub/deeper/c.txt\""), std::string::npos) << r.Stderr;

    r = RunProgram({create, scratch / "failed.arc", scratch / "tree/a.txt", scratch / "missing.txt"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("missing.txt"), std::string::npos) << r.Stderr;
    EXPECT_FALSE(fs::exists(scratch / "failed.arc"));
}

TEST(InstalledTree, CreateAndListExamplesBuildWithPkgConfig) {
    if (!OnPath("pkg-config")) GTEST_SKIP() << "pkg-config is not installed";
    ScratchDir scratch;
    const std::string prefix = Install(scratch);
    const std::string create = BuildWithPkgConfig(scratch, prefix, "create-archive");
    const std::string list = BuildWithPkgConfig(scratch, prefix, "list-archive");
    WriteFile(scratch / "runs.txt", std::string(5000, 'r'));
    const std::string archive = scratch / "rle.arc";
    RunResult r = RunProgram({create, "-m", "rle", "-C", scratch / "", archive, "runs.txt"});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
    r = RunProgram({list, archive});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
    EXPECT_NE(r.Stdout.find("rle        5000"), std::string::npos) << r.Stdout;
    EXPECT_NE(r.Stdout.find("-          runs.txt"), std::string::npos) << r.Stdout;
    r = RunProgram({StowixPath(), "extract", "-O", archive, "runs.txt"});
    ASSERT_EQ(r.ExitStatus, 0) << Describe(r);
    EXPECT_EQ(r.Stdout, std::string(5000, 'r'));
}

// An application's own names beside every installed header: the library's
// names live in namespace stowix, so global ones of the same spelling clash
// with nothing.
TEST(InstalledTree, HeadersLeaveTheGlobalNamespaceToTheApplication) {
    ScratchDir scratch;
    const std::string prefix = Install(scratch);
    std::string source = "struct Exception { int code; };\nclass TStream {};\nclass ShortString {};\n"
                         "struct TStowix {};\nint FetchByte() { return 0; }\n";
    for (const auto& entry : fs::recursive_directory_iterator(prefix + "/include/stowix")) {
        if (entry.path().extension() == ".h")
            source += "#include \"" + fs::relative(entry.path(), prefix + "/include/stowix").string() + "\"\n";
    }
    source += "int main() { stowix::TStowix component; Exception mine{1}; return mine.code - 1; }\n";
    WriteFile(scratch / "app.cpp", source);
    RunResult r = RunProgram({STOWIX_TEST_CXX, "-std=c++20", "-fsyntax-only", "-I", prefix + "/include/stowix",
                              scratch / "app.cpp"});
    EXPECT_EQ(r.ExitStatus, 0) << Describe(r);
}

}  // namespace stowix
