// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The expansion driver on real files: which entries are written, where, with
// which dates and attributes, and what each failure leaves behind.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>

#include "archive/entry_names.h"
#include "archive/stowix.h"
#include "platform/dos/dos_date_time.h"
#include "platform/dos/dos_files.h"
#include "tests/archive/archive_builder.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace archivetest;
using testsupport::FromString;
using testsupport::ReadFile;

namespace {

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(out());
        c.SetTargetPath(out());
    }
    std::string out() const { return dir / "out"; }
    std::string at(const std::string& rel) const { return out() + "/" + rel; }

    // Expands from memory; returns the stream position after the call.
    int64_t Expand(const Bytes& archive, TStringList* list = nullptr) {
        TMemoryStream s(archive);
        c.ExpandFromStream(s, list);
        return s.Position();
    }

    testsupport::ScratchDir dir;
    TStowix c;
};

Bytes Text(const std::string& s) { return FromString(s); }

std::vector<Item> ThreeFiles() {
    return {{"one.txt", Bytes(10, 'a')}, {"two.txt", Bytes(20, 'b')}, {"three.txt", Bytes(30, 'c')}};
}

}  // namespace

TEST_F(Driver, WritesEveryEntryWithItsDateAndAttributes) {
    auto date = TDosDateTime::FromParts(1999, 12, 31, 23, 59, 58);
    Built b = Build({{"empty", Bytes{}, MethodRLE},
                     {"plain.txt", Text("hello, world"), MethodRLE, 0x20, static_cast<int32_t>(date.Packed)},
                     {"stored.bin", testsupport::RandomBytes(5000, 1), MethodStored},
                     {"ro.txt", Text("read only"), MethodRLE, 0x21}});
    Expand(b.Archive);
    EXPECT_EQ(ReadFile(at("plain.txt")), Text("hello, world"));
    EXPECT_EQ(ReadFile(at("stored.bin")), testsupport::RandomBytes(5000, 1));
    EXPECT_EQ(ReadFile(at("empty")), Bytes{});
    struct stat st {};
    ASSERT_EQ(::stat(at("plain.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, date.ToUnixTime());
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    ASSERT_EQ(::stat(at("ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);

    // A second run (the stub retries a failed expansion) replaces every file,
    // the read-only one too.
    testsupport::WriteFile(at("plain.txt"), std::string("changed"));
    Expand(b.Archive);
    EXPECT_EQ(ReadFile(at("plain.txt")), Text("hello, world"));
    EXPECT_EQ(ReadFile(at("ro.txt")), Text("read only"));
}

TEST_F(Driver, ExpandFileOpensTheArchiveExclusively) {
    Built b = Build(ThreeFiles());
    testsupport::WriteFile(dir / "a.stx", b.Archive);
    TStringList list;
    list.Add("TWO.TXT");
    c.ExpandFile(dir / "a.stx", &list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0], c.TargetPath() + "two.txt");
    EXPECT_EQ(ReadFile(at("two.txt")), Bytes(20, 'b'));
    EXPECT_FALSE(fs::exists(at("one.txt")));

    auto holder = DosOpenExclusive(dir / "a.stx");
    EXPECT_THROW(c.ExpandFile(dir / "a.stx", nullptr), EFOpenError);
    holder.reset();
    EXPECT_THROW(c.ExpandFile(dir / "missing.stx", nullptr), EFOpenError);
}

// Which entries count towards the running total decides where a TotalSize
// that is smaller than the real sum stops the walk.
TEST_F(Driver, RunningTotalAgainstASmallTotalSize) {
    struct Case {
        const char* what;
        int32_t total;
        std::vector<std::string> list;     // empty: no file list
        std::string skipByCheck;           // OnCheckFile empties this one
        std::vector<std::string> written;
    };
    const std::vector<Case> cases = {
        {"all", 60, {}, "", {"one.txt", "two.txt", "three.txt"}},
        {"stops once reached", 25, {}, "", {"one.txt", "two.txt"}},
        {"reached exactly", 10, {}, "", {"one.txt"}},
        {"left out by the list counts", 30, {"two.txt", "three.txt"}, "", {"two.txt"}},
        {"skipped by OnCheckFile does not", 30, {}, "one.txt", {"two.txt", "three.txt"}},
    };
    // (An empty entry behind the one that reaches the total is not written
    // either: the total decides, not the entry's size.)
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(out());
        fs::create_directory(out());
        Built b = Build(ThreeFiles());
        Put32(b.Archive, TotalSizeAt, k.total);
        c.OnCheckFile = [&](std::string& p, TCProcessMode) {
            if (!k.skipByCheck.empty() && p == c.TargetPath() + k.skipByCheck) p = "";
        };
        TStringList list;
        for (const auto& n : k.list) list.Add(n);
        int64_t end = Expand(b.Archive, k.list.empty() ? nullptr : &list);
        for (const char* n : {"one.txt", "two.txt", "three.txt"}) {
            bool want = std::find(k.written.begin(), k.written.end(), n) != k.written.end();
            EXPECT_EQ(fs::exists(at(n)), want) << n;
        }
        if (k.total == 25) {
            // The entry header and name at which the walk stopped are consumed.
            EXPECT_EQ(end, static_cast<int64_t>(b.HeaderOffsets[2] + TEntryHeader::Size + 9));
        }
    }
    c.OnCheckFile = nullptr;
}

TEST_F(Driver, OnCheckFileSkipsStopsOrRedirects) {
    Built b = Build(ThreeFiles());
    {
        c.OnCheckFile = [](std::string& p, TCProcessMode mode) {
            EXPECT_EQ(mode, cpExpand);
            p = "";
        };
        TStringList list;
        list.Add("one.txt");
        list.Add("three.txt");
        Expand(b.Archive, &list);
        EXPECT_EQ(list.Count(), 0u);
        EXPECT_TRUE(fs::is_empty(out()));
    }
    {
        int n = 0;
        c.OnCheckFile = [&](std::string& p, TCProcessMode) {
            if (++n == 3) p = "*";
        };
        TStringList list;
        list.Add("ONE.TXT");
        list.Add("Two.Txt");
        list.Add("three.txt");
        Expand(b.Archive, &list);
        ASSERT_EQ(list.Count(), 2u);
        EXPECT_EQ(list[0], c.TargetPath() + "one.txt");
        EXPECT_EQ(list[1], c.TargetPath() + "two.txt");
        EXPECT_FALSE(fs::exists(at("three.txt")));
    }
    {
        fs::create_directory(dir / "elsewhere");
        c.OnCheckFile = [&](std::string& p, TCProcessMode) {
            if (p == c.TargetPath() + "two.txt") p = dir / "elsewhere/renamed.txt";
        };
        Expand(b.Archive);
        EXPECT_EQ(ReadFile(dir / "elsewhere/renamed.txt"), Bytes(20, 'b'));
    }
}

TEST_F(Driver, MissingFoldersWithAndWithoutMakeDirectories) {
    struct Case { bool make, raise; bool written, throws; };
    for (const Case& k : {Case{false, false, false, false}, Case{false, true, false, true},
                          Case{true, false, true, false}, Case{true, true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "MakeDirectories " << k.make << ", ExceptionOnFileError " << k.raise);
        fs::remove_all(out());
        fs::create_directory(out());
        c.MakeDirectories = k.make;
        c.ExceptionOnFileError = k.raise;
        Built b = Build({{"a\\b\\deep.txt", Text("deep")}, {"top.txt", Text("top")}});
        if (k.throws) {
            EXPECT_THROW(Expand(b.Archive), EFOpenError);
        } else {
            TStringList list;
            list.Add("a\\b\\deep.txt");
            list.Add("top.txt");
            Expand(b.Archive, &list);
            EXPECT_EQ(list.Count(), k.written ? 2u : 1u);
            EXPECT_EQ(ReadFile(at("top.txt")), Text("top"));
        }
        EXPECT_EQ(fs::exists(at("a/b/deep.txt")), k.written);
    }
}

TEST_F(Driver, LockedEntries) {
    // Stored entries carry no lock and expand without a key.
    Built b = Build({{"first.txt", Text("first"), MethodStored}, {"secret.txt", Text("the secret text")}}, 0x12345678);
    EXPECT_THROW(Expand(b.Archive), EInvalidKey);
    EXPECT_TRUE(fs::exists(at("first.txt")));
    EXPECT_FALSE(fs::exists(at("secret.txt")));

    fs::remove(at("first.txt"));
    c.Key = 0x12345679;  // wrong key: expanded, then refused and removed
    EXPECT_THROW(Expand(b.Archive), EInvalidKey);
    EXPECT_FALSE(fs::exists(at("secret.txt")));

    c.Key = 0x12345678;
    Expand(b.Archive);
    EXPECT_EQ(ReadFile(at("secret.txt")), Text("the secret text"));
}

TEST_F(Driver, BadChecksumKeepsTheFileWithItsDataAndAttributes) {
    Built b = Build({{"bad.txt", Text("some data that is fine"), MethodRLE, 0x21}, {"after.txt", Text("x")}});
    Put32(b.Archive, b.HeaderOffsets[0] + EntryChecksumAt, Get32(b.Archive, b.HeaderOffsets[0] + EntryChecksumAt) + 1);
    EXPECT_THROW(Expand(b.Archive), EBadChecksum);
    EXPECT_EQ(ReadFile(at("bad.txt")), Text("some data that is fine"));
    struct stat st {};
    ASSERT_EQ(::stat(at("bad.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_FALSE(fs::exists(at("after.txt")));
}

TEST_F(Driver, ExceptionKeepsTheOldFileList) {
    Built b = Build({{"a.txt", Text("a")}, {"b.txt", Text("b")}}, 77);
    TStringList list;
    list.Add("a.txt");
    list.Add("b.txt");
    EXPECT_THROW(Expand(b.Archive, &list), EInvalidKey);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0], "a.txt");
}

TEST_F(Driver, SymbolicLinkAtATargetNameIsReplaced) {
    testsupport::WriteFile(dir / "victim", std::string("untouched"));
    fs::create_symlink(dir / "victim", at("x.txt"));
    Expand(Build({{"x.txt", Text("archive data")}}).Archive);
    EXPECT_FALSE(fs::is_symlink(at("x.txt")));
    EXPECT_EQ(ReadFile(at("x.txt")), Text("archive data"));
    EXPECT_EQ(ReadFile(dir / "victim"), Text("untouched"));
}

TEST_F(Driver, NegativeStoredSizeOfASkippedEntryDoesNotLoop) {
    Built b = Build({{"skip.txt", Text("skip me")}, {"keep.txt", Text("keep")}});
    Put32(b.Archive, TotalSizeAt, 1000);
    Put32(b.Archive, b.HeaderOffsets[0] + EntryCompressedSizeAt, -(TEntryHeader::Size + 8));
    Put32(b.Archive, b.HeaderOffsets[0] + 8, 0);  // its ExpandedSize adds nothing to the total
    TStringList list;
    list.Add("nothing");
    Expand(b.Archive, &list);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(Driver, SpaceAvailableCountsAnExistingTargetFile) {
    EXPECT_EQ(c.SpaceAvailable(at("x")), INT32_MAX);  // no check asked for
    c.CheckSpaceBeforeExpand = true;
    int32_t without = c.SpaceAvailable(at("x"));
    ASSERT_GT(without, 0);
    if (without < INT32_MAX - (64 << 20)) {
        testsupport::WriteFile(at("x"), Bytes(8 << 20, 1));
        int32_t with = c.SpaceAvailable(at("x"));
        // The file's 8 MiB came out of the free space and count again.
        EXPECT_NEAR(static_cast<double>(with), static_cast<double>(without), 1 << 20);
        EXPECT_GT(with, c.SpaceAvailable(at("y")) + (7 << 20));
    }
}

TEST_F(Driver, DirectoryPresentAndMakeDirectoryPath) {
    testsupport::WriteFile(dir / "file", std::string("f"));
    struct Case { std::string path; bool present; };
    for (const Case& k : {Case{"C:", true}, Case{"C:\\", true}, Case{dir / "", true}, Case{out() + "\\", true},
                          Case{dir / "file", false}, Case{dir / "none", false}}) {
        EXPECT_EQ(TStowix::DirectoryPresent(k.path), k.present) << k.path;
    }
    TStowix::MakeDirectoryPath(out() + "\\a\\b\\c\\");
    EXPECT_TRUE(fs::is_directory(at("a/b/c")));
    TStowix::MakeDirectoryPath(out() + "\\a\\b\\c\\");  // present: nothing to do
    EXPECT_THROW(TStowix::MakeDirectoryPath(dir / "file\\sub\\"), EInOutError);
    TStowix::MakeDirectoryPath("");
    TStowix::MakeDirectoryPath("C:\\");
}

// ---- names that would leave the target directory ----

TEST(EntryNames, WhatLeavesTheTarget) {
    struct Case { std::string name; bool unsafe; };
    for (const Case& k : {Case{"..\\x", true}, Case{"a\\..\\..\\x", true}, Case{"\\etc\\x", true}, Case{"c:\\x", true},
                          Case{"c:x", true}, Case{"/etc/x", true}, Case{"a/../../x", true}, Case{"..", true},
                          Case{"a\\..", true}, Case{std::string("..\0\\x", 5), true}, Case{"a\\b\\c.txt", false},
                          Case{"..x\\y..", false}, Case{"a\\.\\b", false}, Case{"...", false}, Case{"", false},
                          Case{"a\\c:\\x", false}}) {
        EXPECT_EQ(IsUnsafeEntryName(k.name), k.unsafe) << k.name;
    }
}

TEST_F(Driver, UnsafeNamesAreRefusedBeforeAnythingIsWritten) {
    const std::string root = dir / "";
    for (std::string name : {"..\\x", "a\\..\\..\\x", "\\etc\\x", "c:\\x", "a/../../x"}) {
        SCOPED_TRACE(name);
        fs::remove_all(out());
        fs::create_directory(out());
        c.MakeDirectories = true;
        bool checked = false;
        c.OnCheckFile = [&](std::string&, TCProcessMode) { checked = true; };
        Built b = Build({{"fine.txt", Text("fine")}, {name, Text("evil")}});
        try {
            Expand(b.Archive);
            ADD_FAILURE() << "not refused";
        } catch (const EUnsafeEntryName& e) {
            EXPECT_NE(e.Message().find(name), std::string::npos) << e.Message();
        }
        EXPECT_TRUE(fs::exists(at("fine.txt")));
        // Only the output folder and the target itself are in the scratch folder.
        std::vector<std::string> top;
        for (const auto& e : fs::directory_iterator(dir.Path())) top.push_back(e.path().filename().string());
        EXPECT_EQ(top, std::vector<std::string>{"out"});
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(out()), fs::recursive_directory_iterator()), 1);
        EXPECT_FALSE(fs::exists("/x"));
        EXPECT_FALSE(fs::exists("/etc/x"));
    }
    // An unsafe name that the file list leaves out is never looked at.
    c.OnCheckFile = nullptr;
    TStringList list;
    list.Add("fine.txt");
    EXPECT_NO_THROW(Expand(Build({{"..\\x", Text("evil")}, {"fine.txt", Text("fine")}}).Archive, &list));
}

TEST_F(Driver, UnsafeNamesAreUsedAsGivenWhenAllowed) {
    c.AllowUnsafePaths = true;
    c.MakeDirectories = true;
    fs::create_directory(dir / "abs");
    std::string rooted = "\\" + (dir / "abs/x").substr(1);
    for (char& ch : rooted)
        if (ch == '/') ch = '\\';
    Expand(Build({{"..\\up.txt", Text("up")}, {rooted, Text("rooted")}, {"c:\\drive.txt", Text("drive")}}).Archive);
    EXPECT_EQ(ReadFile(dir / "up.txt"), Text("up"));
    EXPECT_EQ(ReadFile(dir / "abs/x"), Text("rooted"));
    // Below the target, the drive's name is a folder of its own.
    EXPECT_EQ(ReadFile(at("c:/drive.txt")), Text("drive"));
}

TEST_F(Driver, PathFromOnCheckFileIsTheHostsChoice) {
    fs::create_directory(dir / "chosen");
    c.OnCheckFile = [&](std::string& p, TCProcessMode) { p = dir / "chosen/..\\picked.txt"; };
    Expand(Build({{"a.txt", Text("a")}}).Archive);
    EXPECT_EQ(ReadFile(dir / "picked.txt"), Text("a"));
}

// Only the stored name is held to 255 bytes: the target path on the host is
// as long as the folders and the name make it.
TEST_F(Driver, TargetPathsLongerThanAShortStringAreWritten) {
    const std::string name = std::string(120, 'n') + "\\" + std::string(120, 'm');
    c.MakeDirectories = true;
    Expand(Build({{name, Text("long")}}).Archive);
    ASSERT_GT(c.TargetPath().size() + name.size(), 255u);
    EXPECT_EQ(ReadFile(at(std::string(120, 'n') + "/" + std::string(120, 'm'))), Text("long"));
    std::string deep = out();
    for (int i = 0; i < 3; ++i) deep += "/" + std::string(120, static_cast<char>('a' + i));
    c.SetTargetPath(deep);
    Expand(Build({{"below.txt", Text("deep")}}).Archive);
    EXPECT_EQ(ReadFile(deep + "/below.txt"), Text("deep"));
}

TEST_F(Driver, NextEntryStartsBehindTheStoredDataWhateverTheCodecLeftUnread) {
    // An entry's stored data may hold more than its codec reads: padding
    // behind an LZ stream, or a custom entry that nobody expands. The next
    // entry header still begins CompressedSize bytes behind the name.
    const Bytes text = testsupport::TextLike(3000, 4);
    Built b = Build({{"first.txt", text, MethodLZH}, {"second.txt", Text("second entry"), MethodRLE}});
    const std::size_t firstData = b.HeaderOffsets[0] + TEntryHeader::Size + 9;
    const std::size_t firstEnd = b.HeaderOffsets[1];
    const std::size_t padding = 9000;  // beyond the frame's 8 KiB chunk
    Bytes padded(b.Archive.begin(), b.Archive.begin() + static_cast<std::ptrdiff_t>(firstEnd));
    padded.insert(padded.end(), padding, 0x00);
    padded.insert(padded.end(), b.Archive.begin() + static_cast<std::ptrdiff_t>(firstEnd), b.Archive.end());
    const std::size_t at16 = b.HeaderOffsets[0] + EntryCompressedSizeAt;
    Put32(padded, at16, static_cast<int32_t>(firstEnd - firstData + padding));

    Expand(padded);
    EXPECT_EQ(ReadFile(at("first.txt")), text);
    EXPECT_EQ(ReadFile(at("second.txt")), Text("second entry"));

    // A custom entry without a handler: checksum 0 passes, its bytes are
    // not read, and the entry behind it is still found.
    Built custom = Build({{"custom.bin", Bytes(40, 'x'), MethodRLE}, {"after.txt", Text("after"), MethodRLE}});
    custom.Archive[custom.HeaderOffsets[0] + 16] = MethodCustom;
    Put32(custom.Archive, custom.HeaderOffsets[0] + EntryChecksumAt, 0);
    Expand(custom.Archive);
    EXPECT_EQ(ReadFile(at("after.txt")), Text("after"));
}

// One rule for stored names on every host: UTF-8 bytes are written as they
// are, anything else is Windows-1252 from an older writer and is written in
// UTF-8; OnCheckFile and the file list see the host's name.
TEST_F(Driver, StoredNamesAreUtf8WhenTheyDecodeOtherwiseWindows1252) {
    c.MakeDirectories = true;
    Built b = Build({{"docs\\caf\xC3\xA9.txt", Text("utf-8"), MethodStored},
                     {"old\\r\xE9sum\xE9 \x80.txt", Text("1252"), MethodRLE},
                     {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt", Text("cyrillic"), MethodStored}});
    std::vector<std::string> checked;
    c.OnCheckFile = [&](std::string& path, TCProcessMode) { checked.push_back(path); };
    Expand(b.Archive);
    EXPECT_EQ(ReadFile(at("docs/caf\xC3\xA9.txt")), Text("utf-8"));
    EXPECT_EQ(ReadFile(at("old/r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt")), Text("1252"));
    EXPECT_EQ(ReadFile(at("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt")), Text("cyrillic"));
    ASSERT_EQ(checked.size(), 3u);
    EXPECT_EQ(checked[1], c.TargetPath() + "old\\r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt");
    // The folder holds the UTF-8 name alone, not the stored bytes.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(std::u8string(u8"") + reinterpret_cast<const char8_t*>(at("old").c_str())))) {
        const std::u8string n = e.path().filename().u8string();
        names.emplace_back(n.begin(), n.end());
    }
    EXPECT_EQ(names, std::vector<std::string>{"r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt"});
}

TEST(EntryNames, HostNameFollowsTheOneRuleAndStaysAShortString) {
    EXPECT_EQ(EntryHostName("a\\b.txt"), "a\\b.txt");
    EXPECT_EQ(EntryHostName("\xE6\x97\xA5\xE6\x9C\xAC.txt"), "\xE6\x97\xA5\xE6\x9C\xAC.txt");
    EXPECT_EQ(EntryHostName("na\xEFve"), "na\xC3\xAFve");
    // 200 bytes of Windows-1252 letters are 400 in UTF-8: refused, not cut.
    EXPECT_THROW(EntryHostName(ShortString(std::string(200, '\xE9'))), EUnsafeEntryName);
    EXPECT_EQ(EntryHostName(ShortString(std::string(127, '\xE9'))).size(), 254u);
}

}  // namespace stowix
