// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The file services on real files in a scratch folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/dos/disk_free.h"
#include "platform/dos/dos_date_time.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using testsupport::ScratchDir;

namespace {
// A DOS path of a scratch file, with backslashes.
std::string Dos(const ScratchDir& d, const std::string& name) {
    // The scratch path comes with the host's slashes. All of them are turned, those of the scratch
    // folder too, so the services get a path purely in DOS form.
    std::string p = d / name;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Uses lstat, so a symbolic link is reported as a link and not as its target; the checks for a
// regular file depend on that. If the call fails, the failure is recorded and the mode is 0.
mode_t ModeOf(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
}
}  // namespace

TEST(DosFiles, CreateTruncatesAndWrites) {
    ScratchDir d;
    // Longer than the new content, so bytes left over from the old file would show.
    testsupport::WriteFile(d / "f", std::string(100, 'x'));
    {
        auto f = DosCreateFile(Dos(d, "f"));
        // The block ends right after this, which closes the file before it is read back.
        f->WriteBuffer("abc", 3);
    }
    EXPECT_EQ(testsupport::ReadFile(d / "f"), testsupport::FromString("abc"));
}

TEST(DosFiles, CreateReplacesASymbolicLinkAndLeavesItsTargetAlone) {
    ScratchDir d;
    testsupport::WriteFile(d / "victim", std::string("keep"));
    fs::create_symlink(d / "victim", d / "link");
    // A create that followed this link would make the file "nowhere"; the last check looks for
    // that.
    fs::create_symlink(d / "nowhere", d / "dangling");
    for (const char* name : {"link", "dangling"}) {
        auto f = DosCreateFile(Dos(d, name));
        f->WriteBuffer("new", 3);
        // Closed first, so the three bytes are on the file when it is read back through its name.
        f.reset();
        EXPECT_TRUE(S_ISREG(ModeOf(d / name))) << name;
        EXPECT_EQ(testsupport::ReadFile(d / name), testsupport::FromString("new"));
    }
    EXPECT_EQ(testsupport::ReadFile(d / "victim"), testsupport::FromString("keep"));
    EXPECT_FALSE(fs::exists(d / "nowhere"));
}

TEST(DosFiles, CreateReplacesReadOnlyFilesButNotDirectories) {
    ScratchDir d;
    fs::create_directory(d / "dir");
    testsupport::WriteFile(d / "ro", std::string("old"));
    DosSetAttributes(Dos(d, "ro"), faReadOnly);
    for (const char* name : {"dir", "missing\\f"}) {
        try {
            DosCreateFile(Dos(d, name));
            // Reached only if the create did not throw.
            ADD_FAILURE() << name << " was created";
        } catch (const EFOpenError& e) {
            // The message holds the host path with a slash, so "missing\f" would not be found in
            // it; only the folder's name is looked for.
            EXPECT_NE(e.Message().find(name[0] == 'm' ? "missing" : name), std::string::npos) << e.Message();
        }
    }
    EXPECT_TRUE(fs::is_directory(d / "dir"));
    // The stream is a temporary and closes at the end of this statement, before the file is read.
    DosCreateFile(Dos(d, "ro"))->WriteBuffer("new", 3);
    EXPECT_EQ(testsupport::ReadFile(d / "ro"), testsupport::FromString("new"));
    // The new file does not take over the read-only state of the one it replaced.
    EXPECT_NE(ModeOf(d / "ro") & S_IWUSR, 0u);
}

TEST(DosFiles, ExclusiveOpenLocksOutASecondOpener) {
    ScratchDir d;
    testsupport::WriteFile(d / "a.stx", std::string("data"));
    auto first = DosOpenExclusive(Dos(d, "a.stx"));
    // Both opens come from the same process, so the lock must belong to the open file; one held
    // per process would let this through.
    EXPECT_THROW(DosOpenExclusive(Dos(d, "a.stx")), EFOpenError);
    first.reset();
    // Closing the first stream gave up the lock. This stream is closed again at once.
    EXPECT_NO_THROW(DosOpenExclusive(Dos(d, "a.stx")));
    EXPECT_THROW(DosOpenExclusive(Dos(d, "none.stx")), EFOpenError);
}

TEST(DosFiles, DateGoesToTheModificationTime) {
    ScratchDir d;
    // DOS counts time in steps of two seconds. An even second comes back unchanged; an odd one
    // would fail the comparison with date below.
    auto date = TDosDateTime::FromParts(1996, 7, 14, 13, 45, 30);
    {
        auto f = DosCreateFile(Dos(d, "f"));
        // The date is set while the file is open, and the time is read after the close, so closing
        // must not change it again.
        DosSetFileDate(*f, static_cast<int32_t>(date.Packed));
    }
    struct stat st {};
    ASSERT_EQ(::stat((d / "f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, date.ToUnixTime());
    EXPECT_EQ(TDosDateTime::FromUnixTime(st.st_mtime), date);
    // A value that is no date leaves the time alone.
    auto f = DosCreateFile(Dos(d, "g"));
    // A packed value of 0 means month 0 and day 0, which is no date.
    EXPECT_NO_THROW(DosSetFileDate(*f, 0));
}

TEST(DosFiles, ReadOnlyAttributeIsTheWritePermission) {
    ScratchDir d;
    testsupport::WriteFile(d / "f", std::string("x"));
    DosSetAttributes(Dos(d, "f"), faReadOnly | faArchive);
    // All three write bits have to be gone, not just the owner's.
    EXPECT_EQ(ModeOf(d / "f") & 0222, 0u);
    EXPECT_EQ(DosGetAttributes(Dos(d, "f")), faReadOnly | faArchive);
    DosSetAttributes(Dos(d, "f"), faArchive | faHidden);
    EXPECT_NE(ModeOf(d / "f") & S_IWUSR, 0u);
    // The hidden attribute asked for above does not come back; read-only is the one kept in the
    // permission bits.
    EXPECT_EQ(DosGetAttributes(Dos(d, "f")), faArchive);
    try {
        DosSetAttributes(Dos(d, "none"), faArchive);
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, dos_error::FileNotFound);
        EXPECT_NE(e.Message().find("none"), std::string::npos);
    }
}

TEST(DosFiles, AttributesThroughTheHandleWhateverBecameOfTheName) {
    ScratchDir d;
    testsupport::WriteFile(d / "outside", std::string("keep writable"));
    auto f = DosCreateFile(Dos(d, "f"));
    // The name is swapped for a link to a file elsewhere after the create.
    fs::rename(d / "f", d / "moved");
    fs::create_symlink(d / "outside", d / "f");
    // Goes through the open stream, so it reaches the file now called "moved". Working by name
    // would follow the link and change "outside".
    DosSetAttributes(*f, faReadOnly | faArchive | faExecutable);
    EXPECT_NE(ModeOf(d / "outside") & S_IWUSR, 0u);
    const mode_t moved = ModeOf(d / "moved");
    EXPECT_EQ(moved & 0222, 0u);
    // Execute where the file may be read, and never taken away.
    EXPECT_EQ(moved & 0111, (moved & 0444) >> 2);
    // Asks without faExecutable; the execute bits given before must stay.
    DosSetAttributes(*f, faArchive);
    EXPECT_EQ(ModeOf(d / "moved") & 0111, moved & 0111);
}

TEST(DosFiles, CreateRefusesSpecialFilesLinkedFoldersAndTheFileBeingRead) {
    ScratchDir d;
    // Opening a FIFO for writing can wait for a reader that never comes, so the create has to
    // refuse it without hanging.
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
    fs::create_directory(d / "real");
    fs::create_directory_symlink(d / "real", d / "link");
    testsupport::WriteFile(d / "archive", std::string("archive"));
    auto reading = DosOpenExclusive(Dos(d, "archive"));
    // A second name for the same file. Comparing paths would miss it, so the guard has to
    // recognise the file itself.
    fs::create_hard_link(d / "archive", d / "hard");
    // `trusted` is the leading part of the path in which links are allowed; `notThis` is an open
    // file that must not be created over.
    struct Case { const char* what; std::string name; std::string trusted; const TFileStream* notThis; };
    const Case cases[] = {
        {"a FIFO", "fifo", Dos(d, ""), nullptr},
        {"a linked folder after the trusted part", "link\\f", Dos(d, ""), nullptr},
        {"nothing trusted: every folder is walked", "link\\f", "", nullptr},
        {"the file being read", "archive", Dos(d, ""), reading.get()},
        {"the file being read, by a hard link", "hard", Dos(d, ""), reading.get()},
    };
    for (const Case& k : cases) {
        EXPECT_THROW(DosCreateFile(Dos(d, k.name), TCreateGuard{k.trusted, k.notThis}), EFOpenError) << k.what;
    }
    EXPECT_TRUE(fs::is_fifo(d / "fifo"));
    // A create through the link would have left its file in here.
    EXPECT_TRUE(fs::is_empty(d / "real"));
    // Both names share their data, so this also shows that no refused create had emptied the
    // archive first.
    EXPECT_EQ(testsupport::ReadFile(d / "hard"), testsupport::FromString("archive"));
    // A linked folder inside the trusted part is the caller's choice.
    EXPECT_NO_THROW(DosCreateFile(Dos(d, "link\\f"), TCreateGuard{Dos(d, "link\\"), nullptr}));
    EXPECT_TRUE(fs::exists(d / "real/f"));
    // Folders: made below the trusted part without following links.
    EXPECT_THROW(DosCreateDirectory(Dos(d, "link\\sub"), Dos(d, "")), EFOpenError);
    // The folder above must exist already: only the last part is made, and a missing parent gives
    // EInOutError, unlike a link on the way, which gives EFOpenError.
    EXPECT_NO_THROW(DosCreateDirectory(Dos(d, "real\\sub"), Dos(d, "")));
    EXPECT_THROW(DosCreateDirectory(Dos(d, "missing\\sub"), Dos(d, "")), EInOutError);
}

TEST(DosFiles, DirectoriesExistenceSizeAndDelete) {
    ScratchDir d;
    DosCreateDirectory(Dos(d, "a"));
    EXPECT_TRUE(fs::is_directory(d / "a"));
    struct Case { const char* name; int code; };
    // A folder that exists gives AccessDenied; one whose parent is missing gives PathNotFound.
    for (const Case& k : {Case{"a", dos_error::AccessDenied}, Case{"x\\y", dos_error::PathNotFound}}) {
        try {
            DosCreateDirectory(Dos(d, k.name));
            ADD_FAILURE() << k.name;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode, k.code) << k.name;
        }
    }
    testsupport::WriteFile(d / "a/f", std::string(1234, 'z'));
    EXPECT_TRUE(DosFileExists(Dos(d, "a\\f")));
    EXPECT_FALSE(DosFileExists(Dos(d, "a")));
    EXPECT_FALSE(DosFileExists(Dos(d, "a\\g")));
    EXPECT_EQ(DosFileSize(Dos(d, "a\\f")), 1234);
    EXPECT_THROW(DosFileSize(Dos(d, "a\\g")), EInOutError);
    // A delete that cannot be done returns false instead of throwing, for a folder here and for a
    // file already gone below.
    EXPECT_FALSE(DosDeleteFile(Dos(d, "a")));
    EXPECT_TRUE(DosDeleteFile(Dos(d, "a\\f")));
    EXPECT_FALSE(fs::exists(d / "a/f"));
    EXPECT_FALSE(DosDeleteFile(Dos(d, "a\\f")));
}

// Messages speak the host's words: the host path and the system's own text;
// the DOS code travels as the exception's ErrorCode alone.
TEST(DosFiles, MessagesNameTheHostPathAndTheSystemsText) {
    ScratchDir d;
    fs::create_directory(d / "dir");
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string expected;
    };
    const std::string missing = d / "none";
    // The calls hold the scratch folder by reference and run only in the loop below, while it
    // still exists.
    const Case cases[] = {
        {"open", [&] { DosOpenExclusive(Dos(d, "none")); }, "Cannot open file \"" + missing + "\": No such file or directory"},
        {"create in a missing folder", [&] { DosCreateFile(Dos(d, "none\\f")); },
         "Cannot create file \"" + missing + "/f\": No such file or directory"},
        {"create over a folder", [&] { DosCreateFile(Dos(d, "dir")); },
         "Cannot create file \"" + (d / "dir") + "\": Is a directory"},
        {"attributes", [&] { DosSetAttributes(Dos(d, "none"), faArchive); },
         "Cannot set the attributes of \"" + missing + "\": No such file or directory"},
        {"size", [&] { DosFileSize(Dos(d, "none")); }, "Cannot size \"" + missing + "\": No such file or directory"},
    };
    for (const Case& k : cases) {
        try {
            k.call();
            ADD_FAILURE() << k.what;
        } catch (const Exception& e) {
            // The whole text is compared, so a DOS path or an error number added to the message
            // fails the case.
            EXPECT_EQ(e.Message(), k.expected) << k.what;
        }
    }
}

TEST(DosFiles, FindFirstWithAndWithoutWildcards) {
    ScratchDir d;
    fs::create_directory(d / "sub");
    testsupport::WriteFile(d / "sub/b.txt", std::string(7, 'b'));
    // Written after b.txt but expected first below, so the result must not depend on the order of
    // creation.
    testsupport::WriteFile(d / "sub/a.dat", std::string(3, 'a'));

    // Without a wildcard the folder itself is the match, not what it contains.
    auto sub = DosFindFirst(Dos(d, "sub"), faDirectory);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->Attr & faDirectory, faDirectory);
    EXPECT_FALSE(DosFindFirst(Dos(d, "sub"), faArchive));  // directories only when asked

    auto any = DosFindFirst(Dos(d, "sub\\*.*"), faDirectory);
    ASSERT_TRUE(any);
    // A wildcard search that asks for directories also returns the folder's own entry, and returns
    // it first.
    EXPECT_EQ(any->Name, ".");
    // Without faDirectory the entries "." and ".." are passed over, and the first file by name is
    // returned.
    auto file = DosFindFirst(Dos(d, "sub\\*.*"), faArchive);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Name, "a.dat");
    EXPECT_EQ(file->Size, 3);
    // The pattern matches whatever the case of the letters, and attribute 0 still finds ordinary
    // files.
    auto txt = DosFindFirst(Dos(d, "sub\\*.TXT"), 0);
    ASSERT_TRUE(txt);
    EXPECT_EQ(txt->Name, "b.txt");
    EXPECT_FALSE(DosFindFirst(Dos(d, "sub\\*.exe"), faDirectory));
    // A missing folder gives no result, the same as a folder without a match; it does not throw.
    EXPECT_FALSE(DosFindFirst(Dos(d, "none\\*.*"), faDirectory));
    EXPECT_TRUE(DosFindFirst("C:\\*.*", faDirectory));
}

TEST(DosFiles, FreeSpaceOfThePathsOwnVolume) {
    ScratchDir d;
    int64_t here = DosDiskFreeOfPath(Dos(d, ""));
    EXPECT_GT(here, 0);
    // A path below folders that do not exist yet is asked of the nearest one.
    int64_t deep = DosDiskFreeOfPath(Dos(d, "no\\such\\folder\\file.dat"));
    EXPECT_GT(deep, 0);
    // Other programs may write to the volume between the two calls, so a difference below 64 MiB
    // is accepted.
    EXPECT_LT(std::llabs(deep - here), int64_t{64} << 20);
    // Drives are numbered as in DOS: 0 is the current one, 1 is A and 3 is C. With 26 letters, 27
    // is no drive and gives -1, which cannot be taken for a full disk.
    EXPECT_GT(DosDiskFree(3), 0);
    EXPECT_GT(DosDiskFree(0), 0);
    EXPECT_EQ(DosDiskFree(27), -1);
}

}  // namespace stowix
