// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"

namespace stowix {

// Pins the DOS path helpers on a POSIX host with tables of inputs and expected results. A path
// loses its drive and gets forward slashes, its drive letter becomes a number, its directory part
// is cut off, and a name is matched against a wildcard pattern. The table loops print the failing
// input, since several cases share one assertion line.
TEST(DosPath, MapsToHostPaths) {
    struct Case { std::string dos, host; };
    // The explicit length 5 keeps the NUL inside the last input; built from a plain literal it
    // would already end at "..", and the cut at the NUL would go untested.
    for (const Case& k : {Case{"C:\\", "/"}, Case{"c:\\temp\\a.dat", "/temp/a.dat"}, Case{"C:temp\\a", "/temp/a"},
                          Case{"C:", "/"}, Case{"z:/x/y", "/x/y"}, Case{"\\etc\\x", "/etc/x"},
                          Case{"sub\\file.txt", "sub/file.txt"}, Case{"sub/file.txt", "sub/file.txt"},
                          Case{"a\\b:c", "a/b:c"}, Case{"1:x", "1:x"},
                          Case{std::string("..\0\\x", 5), ".."}}) {
        EXPECT_EQ(DosToHostPath(k.dos), k.host) << k.dos;
    }
}

// POSIX keeps every byte of a name: nothing is altered.
TEST(DosPath, PosixAltersNoName) {
    for (const char* name : {"oxa_s32.exe.", "x ", "a\\b \\c", "plain"}) EXPECT_FALSE(HostAltersName(name)) << name;
}

TEST(DosPath, DriveNumbersAndDirectoryParts) {
    // Letters count from 1 in either case, so 0 is free to mean that the path names no drive.
    EXPECT_EQ(DosDriveOfPath("a:\\x"), 1);
    EXPECT_EQ(DosDriveOfPath("C:"), 3);
    EXPECT_EQ(DosDriveOfPath("c:x"), 3);
    EXPECT_EQ(DosDriveOfPath("\\x"), 0);
    EXPECT_EQ(DosDriveOfPath("x"), 0);
    EXPECT_EQ(DosDirectoryPart("c:\\a\\b\\f.txt"), "c:\\a\\b\\");
    // The colon ends the directory part too, so appending a file name to "c:" stays
    // drive-relative.
    EXPECT_EQ(DosDirectoryPart("c:f.txt"), "c:");
    EXPECT_EQ(DosDirectoryPart("dir/f"), "dir/");
    EXPECT_EQ(DosDirectoryPart("f.txt"), "");
}

TEST(DosPath, WildcardsMatchAsInDos) {
    struct Case { const char* pattern; const char* name; bool match; };
    for (const Case& k : {Case{"*.*", "README", true}, Case{"*.*", ".", true}, Case{"*", "a.b", true},
                          Case{"*.TXT", "notes.txt", true}, Case{"*.txt", "notes.txt.bak", false},
                          Case{"n?tes.*", "notes", true}, Case{"a*b*c", "aXXbYYc", true},
                          Case{"a*b*c", "aXXbYY", false}, Case{"?", "", false}, Case{"abc", "ABC", true}}) {
        EXPECT_EQ(DosNameMatches(k.pattern, k.name), k.match) << k.pattern << " ~ " << k.name;
    }
}

}  // namespace stowix
