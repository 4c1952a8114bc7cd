// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The DOS services on Windows: the system's own paths, share modes, dates
// and attributes.
#include <gtest/gtest.h>

#include "platform/dos/disk_free.h"
#include "platform/dos/dos_date_time.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/win32/wide_text.h"
#include "tests/support/test_support.h"

#include <windows.h>

namespace stowix {

using testsupport::ScratchDir;

namespace {
std::string Dos(const ScratchDir& dir, const std::string& name) { return (dir.Path() / name).string(); }
}  // namespace

TEST(DosPathWin32, PathsStayAsTheyAre) {
    EXPECT_EQ(DosToHostPath("C:\\temp\\a.dat"), "C:\\temp\\a.dat");
    EXPECT_EQ(DosToHostPath("d:relative\\b"), "d:relative\\b");
    EXPECT_EQ(DosToHostPath(std::string_view("C:\\a\0b", 6)), "C:\\a");
    EXPECT_EQ(DosDriveOfPath("c:\\x"), 3);
}

// Windows drops a trailing dot or space of every part: such a name would
// land on another file, "oxa_s32.exe." on the setup program.
TEST(DosPathWin32, NamesTheSystemAltersAreTold) {
    for (const char* altered : {"oxa_s32.exe.", "x ", "docs.\\a.txt", "a\\b \\c", "x..", "d/e."})
        EXPECT_TRUE(HostAltersName(altered)) << altered;
    for (const char* kept : {"oxa_s32.exe", ".hidden", "a.b\\c", ".\\x", "..\\x", "a b"})
        EXPECT_FALSE(HostAltersName(kept)) << kept;
    // What the system really does with such a name.
    ScratchDir d;
    auto f = DosCreateFile(ShortString(Dos(d, "same.txt.")));
    f.reset();
    EXPECT_TRUE(DosFileExists(ShortString(Dos(d, "same.txt"))));
}

TEST(DosFilesWin32, ExclusiveOpenSharesWithNobody) {
    ScratchDir dir;
    const std::string f = Dos(dir, "held.dat");
    testsupport::WriteFile(f, std::string("payload"));
    auto held = DosOpenExclusive(f);
    EXPECT_THROW(DosOpenExclusive(f), EFOpenError);
    // Share mode 0: not even a plain reader gets in while it is held.
    EXPECT_THROW(TFileStream(f, TFileStream::fmOpenRead), EFOpenError);
    held.reset();
    EXPECT_NO_THROW(DosOpenExclusive(f));
    EXPECT_THROW(DosOpenExclusive(Dos(dir, "missing.dat")), EFOpenError);
    EXPECT_THROW(DosOpenExclusive(dir.Path().string()), EFOpenError);
}

TEST(DosFilesWin32, CreateReplacesEvenReadOnlyFilesButNoFolder) {
    ScratchDir dir;
    const std::string f = Dos(dir, "out.dat");
    testsupport::WriteFile(f, std::string("old contents"));
    DosSetAttributes(f, faReadOnly);
    {
        auto file = DosCreateFile(f);
        file->WriteBuffer("new", 3);
    }
    EXPECT_EQ(testsupport::ReadFile(f), testsupport::FromString("new"));
    EXPECT_EQ(DosGetAttributes(f) & faReadOnly, 0);
    EXPECT_EQ(DosFileSize(f), 3);
    DosCreateDirectory(Dos(dir, "sub"));
    EXPECT_THROW(DosCreateFile(Dos(dir, "sub")), EFOpenError);
    try {
        DosCreateDirectory(Dos(dir, "no\\such\\parent"));
        FAIL() << "created a folder without its parent";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_NE(e.Message().find("no\\such\\parent"), std::string::npos) << e.Message();
    }
}

TEST(DosFilesWin32, DatesAndAttributesAreTheSystemsOwn) {
    ScratchDir dir;
    const std::string f = Dos(dir, "dated.txt");
    const auto when = TDosDateTime::FromParts(1996, 7, 14, 13, 37, 42);
    {
        auto file = DosCreateFile(f);
        file->WriteBuffer("x", 1);
        DosSetFileDate(*file, static_cast<int32_t>(when.Packed));
        // Not a date: the time stays as it is.
        DosSetFileDate(*file, static_cast<int32_t>(TDosDateTime::FromParts(1996, 13, 1, 0, 0, 0).Packed));
    }
    auto found = DosFindFirst(f, faArchive);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(static_cast<uint32_t>(found->Time), when.Packed);

    // Wine keeps no archive bit (every file shows it), so it is left out.
    const auto attributes = [&] { return DosGetAttributes(f) & ~faArchive; };
    DosSetAttributes(f, faReadOnly | faHidden);
    EXPECT_EQ(attributes(), faReadOnly | faHidden);
    DosSetAttributes(f, 0);
    EXPECT_EQ(attributes(), 0);
    DosSetAttributes(f, faArchive | faReadOnly);
    EXPECT_TRUE(DosDeleteFile(f));  // read-only is no obstacle to the clean-up
    EXPECT_FALSE(DosFileExists(f));
    EXPECT_FALSE(DosDeleteFile(f));
    EXPECT_THROW(DosGetAttributes(f), EInOutError);
}

TEST(DosFindWin32, FirstMatchInNameOrder) {
    ScratchDir dir;
    for (const char* name : {"zeta.txt", "Alpha.TXT", "beta.txt", "noext"}) testsupport::WriteFile(Dos(dir, name), std::string("x"));
    DosCreateDirectory(Dos(dir, "adir"));
    auto first = DosFindFirst(Dos(dir, "*.txt"), faArchive);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Name, "Alpha.TXT");
    EXPECT_EQ(first->Size, 1);
    auto any = DosFindFirst(Dos(dir, "n*.*"), faArchive);
    ASSERT_TRUE(any.has_value());
    EXPECT_EQ(any->Name, "noext");
    // Folders only when asked for; "." sorts first.
    EXPECT_FALSE(DosFindFirst(Dos(dir, "ad*"), faArchive).has_value());
    EXPECT_EQ(DosFindFirst(Dos(dir, "ad*"), faDirectory)->Name, "adir");
    auto dot = DosFindFirst(Dos(dir, "*.*"), faDirectory);
    ASSERT_TRUE(dot.has_value());
    EXPECT_EQ(dot->Name, ".");
    EXPECT_FALSE(DosFindFirst(Dos(dir, "*.none"), faArchive | faDirectory).has_value());
    EXPECT_TRUE(DosFindFirst(dir.Path().string(), faDirectory).has_value());
}

TEST(DiskFreeWin32, AskedOfTheVolume) {
    ScratchDir dir;
    EXPECT_GT(DosDiskFree(0), 0);
    EXPECT_GT(DosDiskFreeOfPath(Dos(dir, "not\\yet\\there.dat")), 0);
    EXPECT_EQ(DosDiskFree(27), -1);
}

}  // namespace stowix

namespace stowix {

// The one converter of host paths: UTF-8 to UTF-16 without loss, and the
// "\\?\" form for an absolute path the system's MAX_PATH would stop.
TEST(WidePathWin32, LongAbsolutePathsTakeThePrefixAndShortOnesStay) {
    EXPECT_EQ(WidePath("C:\\short\\caf\xC3\xA9.txt"), L"C:\\short\\caf\u00E9.txt");
    EXPECT_EQ(WidePath("C:\\\xCE\xA9mega\\setup.exe"), L"C:\\\u03A9mega\\setup.exe");
    const std::string part(60, 'p');
    const std::string longAbs = "C:\\" + part + "/" + part + "\\x\\..\\" + part + "\\" + part + "\\" + part + "\\f.txt";
    EXPECT_EQ(WidePath(longAbs),
              L"\\\\?\\C:\\" + WideFromUtf8(part + "\\" + part + "\\" + part + "\\" + part + "\\" + part) + L"\\f.txt");
    const std::string longShare = "\\\\server\\share\\" + part + "\\" + part + "\\" + part + "\\" + part + "\\" + part;
    EXPECT_EQ(WidePath(longShare).substr(0, 22), L"\\\\?\\UNC\\server\\share\\p");
    const std::string longRelative = part + "\\" + part + "\\" + part + "\\" + part + "\\" + part;
    EXPECT_EQ(WidePath(longRelative), WideFromUtf8(longRelative));
    EXPECT_EQ(Utf8FromWide(WidePath("C:\\Users\\\xE5\xB1\xB1\xE7\x94\xB0")), "C:\\Users\\\xE5\xB1\xB1\xE7\x94\xB0");
}

// A file below a folder whose path is longer than 260 characters is made,
// written and read back by its UTF-8 path.
TEST(WidePathWin32, AFileBelowAFolderPastMaxPathIsWrittenAndRead) {
    ScratchDir d;
    std::string folder = d.Path().string();
    for (int i = 0; i < 12; ++i) {
        folder += "\\\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0-" + std::to_string(i) + "-" + std::string(20, 'x');
        ASSERT_TRUE(::CreateDirectoryW(WidePath(folder).c_str(), nullptr)) << ::GetLastError();
    }
    ASSERT_GT(WideFromUtf8(folder).size(), 300u);
    const std::string file = folder + "\\\xCE\xA9mega \xE6\x97\xA5\xE6\x9C\xAC.txt";
    {
        TFileStream out(file, TFileStream::fmCreate);
        out.WriteBuffer("long", 4);
    }
    TFileStream in(file, TFileStream::fmOpenRead);
    char buf[8] = {};
    EXPECT_EQ(in.Read(buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf), "long");
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(::GetFileAttributesExW(WidePath(file).c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 4u);
}

}  // namespace stowix
