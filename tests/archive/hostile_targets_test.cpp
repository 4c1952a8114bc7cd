// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Archives and target folders laid out to make the driver write where it
// must not: links in the folders on the way, the archive itself as a
// target, special files at a name, bombs and wrapping totals. Also what
// the driver keeps of a file: its execute permission, its name's bytes, and
// stored entries' sums when the host asks for them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/stowix.h"
#include "platform/dos/dos_files.h"
#include "tests/archive/archive_builder.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace archivetest;
using testsupport::FromString;
using testsupport::ReadFile;

namespace {

class Hostile : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(out());
        fs::create_directory(elsewhere());
        c.SetTargetPath(out());
    }
    std::string out() const { return dir / "out"; }
    std::string elsewhere() const { return dir / "elsewhere"; }
    std::string at(const std::string& rel) const { return out() + "/" + rel; }
    bool ElsewhereIsEmpty() const { return fs::is_empty(elsewhere()); }

    void Expand(const Bytes& archive, TStringList* list = nullptr) {
        TMemoryStream s(archive);
        c.ExpandFromStream(s, list);
    }

    testsupport::ScratchDir dir;
    TStowix c;
};

constexpr std::size_t EntryExpandedSizeAt = 8;

}  // namespace

TEST_F(Hostile, LinkToAFolderOnTheWayIsNeverFollowed) {
    fs::create_directory_symlink(elsewhere(), at("sub"));
    testsupport::WriteFile(elsewhere() + "/f", std::string("outside"));
    struct Case { const char* what; std::string name; bool makeDirs; std::string link; };
    const Case cases[] = {
        {"replacing a file through the link", "sub\\f", false, "out/sub"},
        {"creating a file through the link", "sub\\new", false, "out/sub"},
        {"making folders through the link", "sub\\deeper\\g", true, "out/sub"},
        {"a link further down", "real\\sub\\f", true, "out/real/sub"},
    };
    fs::create_directory(at("real"));
    fs::create_directory_symlink(elsewhere(), at("real/sub"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.MakeDirectories = k.makeDirs;
        const Bytes archive = Build({{k.name, FromString("archive data")}, {"after.txt", FromString("after")}}).Archive;

        // Skipped quietly, and the entries behind it are still written.
        c.ExceptionOnFileError = false;
        fs::remove(at("after.txt"));
        TStringList list;
        list.Add(k.name);
        list.Add("after.txt");
        Expand(archive, &list);
        ASSERT_EQ(list.Count(), 1u);
        EXPECT_EQ(list[0], c.TargetPath() + "after.txt");

        // Or the file-open error that names the entry.
        c.ExceptionOnFileError = true;
        try {
            Expand(archive);
            ADD_FAILURE() << "no exception";
        } catch (const EFOpenError& e) {
            // One line: the path being made and the link on its way.
            EXPECT_NE(e.Message().find(k.link + "\" on its way is a symbolic link"), std::string::npos)
                << e.Message();
            EXPECT_EQ(e.Message().find('\n'), std::string::npos);
        }
        EXPECT_EQ(ReadFile(elsewhere() + "/f"), FromString("outside"));
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere()), fs::directory_iterator()), 1);
    }
}

TEST_F(Hostile, TargetFolderItselfMayBeALink) {
    // The host chose the folder; only what the archive names below it is
    // walked without links.
    fs::create_directory_symlink(elsewhere(), dir / "chosen");
    c.SetTargetPath(dir / "chosen");
    c.MakeDirectories = true;
    Expand(Build({{"a\\b.txt", FromString("in the chosen folder")}}).Archive);
    EXPECT_EQ(ReadFile(elsewhere() + "/a/b.txt"), FromString("in the chosen folder"));
}

TEST_F(Hostile, TheArchiveBeingReadIsNeverATarget) {
    const std::string archive = out() + "/self.stx";
    struct Case { const char* what; std::string name; };
    for (const Case& k : {Case{"by its own name", "self.stx"}, Case{"through a hard link", "hard.stx"}}) {
        SCOPED_TRACE(k.what);
        Built b = Build({{k.name, FromString("would replace the archive")}});
        testsupport::WriteFile(archive, b.Archive);
        fs::remove(at("hard.stx"));
        fs::create_hard_link(archive, at("hard.stx"));
        c.ExceptionOnFileError = true;
        EXPECT_THROW(c.ExpandFile(archive, nullptr), EFOpenError);
        c.ExceptionOnFileError = false;
        TStringList list;
        list.Add(k.name);
        c.ExpandFile(archive, &list);
        EXPECT_EQ(list.Count(), 0u);
        EXPECT_EQ(ReadFile(archive), b.Archive);
    }
}

TEST_F(Hostile, OnlyAFileOrALinkAtTheNameIsReplaced) {
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    testsupport::WriteFile(elsewhere() + "/victim", std::string("untouched"));
    fs::create_symlink(elsewhere() + "/victim", at("link"));
    c.ExceptionOnFileError = true;
    // Straight from the stored name, and through an OnCheckFile redirect.
    EXPECT_THROW(Expand(Build({{"fifo", FromString("x")}}).Archive), EFOpenError);
    c.OnCheckFile = [&](std::string& p, TCProcessMode) { p = ShortString(at("fifo")); };
    EXPECT_THROW(Expand(Build({{"redirected", FromString("x")}}).Archive), EFOpenError);
    c.OnCheckFile = nullptr;
    EXPECT_TRUE(fs::is_fifo(at("fifo")));

    Expand(Build({{"link", FromString("replaced")}}).Archive);
    EXPECT_FALSE(fs::is_symlink(at("link")));
    EXPECT_EQ(ReadFile(at("link")), FromString("replaced"));
    EXPECT_EQ(ReadFile(elsewhere() + "/victim"), FromString("untouched"));
}

TEST_F(Hostile, TinyArchiveClaimingTwoGigabytesStopsAtOnce) {
    // An LH5 entry with no data, an expanded size of 2^31 - 1 and the sum 0
    // of that many zeros: 49 bytes.
    Built b = Build({{"zeros", Bytes{}, MethodLH5}});
    Put32(b.Archive, TotalSizeAt, 0x7FFFFFFF);
    Put32(b.Archive, b.HeaderOffsets[0] + EntryExpandedSizeAt, 0x7FFFFFFF);
    ASSERT_EQ(b.Archive.size(), 51u);   // with its 5-letter name
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(Expand(b.Archive), ECutShort);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_LT(fs::file_size(at("zeros")), 1u << 20);
}

TEST_F(Hostile, RunningTotalDoesNotWrap) {
    // Two entries left out by the list claim 2^31 - 2 bytes each: their sum
    // passes TotalSize, so the third is not part of the archive. A 32-bit
    // total wraps below TotalSize and writes it.
    Built b = Build({{"a", FromString("a")}, {"b", FromString("b")}, {"c", FromString("c")}});
    Put32(b.Archive, TotalSizeAt, 0x7FFFFFFF);
    Put32(b.Archive, b.HeaderOffsets[0] + EntryExpandedSizeAt, 0x7FFFFFFE);
    Put32(b.Archive, b.HeaderOffsets[1] + EntryExpandedSizeAt, 0x7FFFFFFE);
    TStringList list;
    list.Add("c");
    Expand(b.Archive, &list);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_FALSE(fs::exists(at("c")));
}

TEST_F(Hostile, ShortRelativeFoldersAreMade) {
    // Only a root or a bare drive stops the walk up, not a short name.
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    c.SetTargetPath("ab");
    c.MakeDirectories = true;
    Expand(Build({{"x\\f.txt", FromString("short folders")}}).Archive);
    EXPECT_EQ(ReadFile(dir / "ab/x/f.txt"), FromString("short folders"));
    TStowix::MakeDirectoryPath("a\\");
    EXPECT_TRUE(fs::is_directory(dir / "a"));
    TStowix::MakeDirectoryPath("C:\\");
    TStowix::MakeDirectoryPath("\\");
    ASSERT_EQ(::chdir("/"), 0);
}

TEST_F(Hostile, ExecutePermissionAndNameBytesSurviveARoundTrip) {
    const std::string name = "run\xC3\xA9.sh";   // not Windows-1252 text: kept as bytes
    testsupport::WriteFile(dir / name, std::string("#!/bin/sh\necho hi\n"));
    testsupport::WriteFile(dir / "plain.txt", std::string("text"));
    fs::permissions(dir / name, fs::perms(0755));
    fs::permissions(dir / "plain.txt", fs::perms(0644));
    TMemoryStream archive;
    {
        TStowix w;
        TArchiveWriter writer(w, archive, MethodLH5);
        EXPECT_NE(writer.AddFile(dir / name, name, MethodLH5).Attributes & faExecutable, 0);
        EXPECT_EQ(writer.AddFile(dir / "plain.txt", "plain.txt", MethodLH5).Attributes, faArchive);
        writer.Finish();
    }
    const mode_t mask = ::umask(022);
    Expand(archive.Bytes());
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(at(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat(at("plain.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A private entry is its owner's from the moment its file is made: at
// every progress step while its data is written (several refills of the
// coding frame's buffer), the file grants others nothing, even under a
// umask that would let them read it. An entry without the bit is made as
// the umask says, for comparison.
TEST_F(Hostile, PrivateEntriesAreNeverReadableByOthersWhileWritten) {
    Built b = Build({{"private.key", testsupport::TextLike(400000, 7), MethodLH5, uint16_t(faArchive | faPrivate)},
                     {"public.txt", testsupport::TextLike(400000, 8), MethodLH5, faArchive}});
    std::vector<unsigned> privateModes, publicModes;
    c.OnShowProgress = [&](int32_t&) {
        struct stat st {};
        if (::stat(at("private.key").c_str(), &st) == 0 && !fs::exists(at("public.txt")))
            privateModes.push_back(st.st_mode & 0777);
        if (::stat(at("public.txt").c_str(), &st) == 0) publicModes.push_back(st.st_mode & 0777);
    };
    const mode_t mask = ::umask(022);
    Expand(b.Archive);
    ::umask(mask);
    ASSERT_GE(privateModes.size(), 3u);
    for (unsigned m : privateModes) EXPECT_EQ(m, 0600u);
    ASSERT_FALSE(publicModes.empty());
    EXPECT_EQ(publicModes.front(), 0644u);
    struct stat st {};
    ASSERT_EQ(::stat(at("private.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Hostile, StoredSumsAreCheckedWhenAsked) {
    Built b = Build({{"stored.bin", FromString("stored bytes"), MethodStored}});
    Bytes flipped = b.Archive;
    flipped.back() ^= 0x01;
    Expand(flipped);   // the format's rule: stored entries are not checked
    EXPECT_EQ(ReadFile(at("stored.bin")).back(), static_cast<uint8_t>('s' ^ 1));

    c.CheckStoredSums = true;
    Expand(b.Archive);
    EXPECT_EQ(ReadFile(at("stored.bin")), FromString("stored bytes"));
    EXPECT_THROW(Expand(flipped), EBadChecksum);

    // A locked stored entry stores the sum plus the key.
    Bytes locked = b.Archive;
    Put32(locked, b.HeaderOffsets[0] + EntryChecksumAt, Get32(locked, b.HeaderOffsets[0] + EntryChecksumAt) + 77);
    Put32(locked, b.HeaderOffsets[0] + 21, 1);
    c.Key = 77;
    EXPECT_NO_THROW(Expand(locked));
    c.Key = 78;
    EXPECT_THROW(Expand(locked), EInvalidKey);
}

}  // namespace stowix
