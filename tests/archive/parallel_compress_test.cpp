// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Coding entries on several threads: the archive is the one the one-thread
// writer makes, whatever the threads, the entries in flight and the point at
// which coded data moves to a temporary file; errors come in archive order.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "archive/archive_writer.h"
#include "archive/parallel_compress.h"
#include "archive/spill_stream.h"
#include "archive/stowix.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace testsupport;

namespace {
// Files of every kind the writer treats apart: empty, incompressible (stored
// instead), runs, text of several sizes, one larger than a spill limit.
std::vector<TFileToAdd> MakeFiles(const ScratchDir& d) {
    // The order of this list matters to the tests. The noise must stay at index 1, where its
    // stored flag is checked, and the missing files are inserted by position. There are 17 files
    // in all: three special ones, twelve texts, the large one and the tiny one.
    std::vector<TFileToAdd> files;
    // Each file is written to disk and listed at once, so list order is archive order. The host
    // path and the name in the archive differ, the latter having a backslash folder in front.
    auto add = [&](const std::string& name, const Bytes& data) {
        WriteFile(d / name, data);
        files.push_back({d / name, "dir\\" + name});
    };
    add("empty", Bytes{});
    add("noise", RandomBytes(5000, 1));
    add("runs", Bytes(70000, 'r'));
    // Sizes run from 300 to 99300 bytes in steps of 9000, each with its own seed, so no two texts
    // are alike and they take unequal time to code.
    for (int i = 0; i < 12; ++i) add("text" + std::to_string(i), TextLike(static_cast<std::size_t>(300 + i * 9000), 10 + static_cast<uint32_t>(i)));
    add("large", TextLike(1 << 20, 99));
    add("tiny", Bytes{'x'});
    return files;
}

// Builds the reference archive by adding the files one after another on the calling thread. Finish
// comes before the bytes are read, so complete archives are compared.
Bytes OneThreadArchive(const std::vector<TFileToAdd>& files, uint8_t method, int32_t key, bool scramble) {
    TStowix c;
    c.Key = key;
    TMemoryStream out;
    TArchiveWriter w(c, out, method);
    w.ScrambleLocked = scramble;
    for (const auto& f : files) w.AddFile(f.HostPath, f.Name, method);
    w.Finish();
    return out.Bytes();
}

// Sets up the context and writer exactly as OneThreadArchive does, so a difference in the bytes
// can only come from how the entries were added. The entries returned by the call are handed out
// only when the caller passes a vector.
Bytes ParallelArchive(const std::vector<TFileToAdd>& files, uint8_t method, int32_t key, bool scramble,
                      const TParallelSettings& settings, std::vector<TWriterEntry>* entries = nullptr) {
    TStowix c;
    c.Key = key;
    TMemoryStream out;
    TArchiveWriter w(c, out, method);
    w.ScrambleLocked = scramble;
    // A plain counter, neither atomic nor locked, so the callback must never run on two threads at
    // once. It also indexes the expected file, which ties the n-th report to the n-th file.
    std::size_t seen = 0;
    auto result = AddFilesInParallel(w, files, method, settings, [&](const TWriterEntry& e) {
        EXPECT_EQ(e.Name, files[seen].Name);  // reported in archive order
        ++seen;
    });
    // The callback cannot notice reports that never come, so the total is checked here.
    EXPECT_EQ(seen, files.size());
    w.Finish();
    if (entries) *entries = result;
    return out.Bytes();
}
}  // namespace

TEST(ParallelCompress, SameArchiveAsOneThreadWhateverTheSettings) {
    ScratchDir d;
    const auto files = MakeFiles(d);
    struct Case {
        uint8_t Method;
        int32_t Key;
        bool Scramble;
        int Threads, InFlight;
        int64_t Spill;
    };
    // The cases include fewer entries in flight than threads (3 and 1, 8 and 2, 5 and 3), a single
    // thread taking the parallel path, and 64 threads for only 17 files. A spill limit of 1 is
    // passed by nearly every file, while 4096 leaves the small ones below it.
    const Case cases[] = {
        {MethodLH5, 0, true, 4, 0, 0},           {MethodLH5, 0x1234567, true, 3, 1, 1000},
        {MethodLZH, 0, true, 8, 2, 4096},        {MethodLZH, -5, false, 2, 0, 0},
        {MethodRLE, 77, true, 5, 3, 1},          {MethodStored, 0, true, 6, 0, 100},
        {MethodLH5, 0, true, 1, 0, 0},           {MethodLH5, 0, true, 64, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << int(c.Method) << " key " << c.Key << " threads " << c.Threads
                                        << " in flight " << c.InFlight << " spill " << c.Spill);
        TParallelSettings s;
        s.Threads = c.Threads;
        s.MaxInFlight = c.InFlight;
        s.SpillBytes = c.Spill;
        std::vector<TWriterEntry> entries;
        EXPECT_EQ(ParallelArchive(files, c.Method, c.Key, c.Scramble, s, &entries),
                  OneThreadArchive(files, c.Method, c.Key, c.Scramble));
        // This has to stop the test on a mismatch, because the next check indexes the vector.
        ASSERT_EQ(entries.size(), files.size());
        // An entry that was asked to be stored has no coding to fall back from, so the flag is
        // checked for the coding methods alone.
        if (c.Method != MethodStored) {
            EXPECT_TRUE(entries[1].StoredInstead);  // the noise
        }
    }
}

TEST(ParallelCompress, AnErrorComesAtItsEntryAndNothingAfterItIsAdded) {
    ScratchDir d;
    auto files = MakeFiles(d);
    // Index 5 puts the missing file behind empty, noise, runs, text0 and text1, which is where the
    // expected count of five comes from.
    files.insert(files.begin() + 5, {d / "missing", "missing"});
    for (int threads : {1, 4, 16}) {
        SCOPED_TRACE(threads);
        TStowix c;
        TMemoryStream out;
        TArchiveWriter w(c, out, MethodLH5);
        TParallelSettings s;
        s.Threads = threads;
        int added = 0;
        // Only the open error is caught; an exception of another type leaves the test and fails
        // it.
        try {
            AddFilesInParallel(w, files, MethodLH5, s, [&](const TWriterEntry&) { ++added; });
            FAIL() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_NE(e.Message().find("missing"), std::string::npos) << e.Message();
        }
        // However far the threads have got with later files, neither the callback nor the writer
        // may count one of them. Both numbers are checked because the callback could stop while
        // the writer went on.
        EXPECT_EQ(added, 5);
        EXPECT_EQ(w.EntryCount(), 5);
    }
}

TEST(ParallelCompress, AFileThatCannotBeOpenedIsPassedOverWhenAsked) {
    ScratchDir d;
    // The clean list is kept beside the one with the gaps, as it is the input for the reference
    // archive at the end.
    const auto files = MakeFiles(d);
    auto withMissing = files;
    withMissing.insert(withMissing.begin() + 3, {d / "missing", "missing"});
    // A missing file at the very end has no later entry to push it out, so it checks that the last
    // error is still delivered.
    withMissing.push_back({d / "gone too", "gone too"});
    for (int threads : {2, 8}) {
        SCOPED_TRACE(threads);
        TStowix c;
        TMemoryStream out;
        TArchiveWriter w(c, out, MethodLZH);
        TParallelSettings s;
        s.Threads = threads;
        std::vector<std::string> passed;
        // The empty braces leave out the per-entry callback. Passing the second handler is what
        // turns an open error from an exception, as in the test before, into a skipped file.
        auto entries = AddFilesInParallel(w, withMissing, MethodLZH, s, {}, [&](const TFileToAdd& f, const EFOpenError& e) {
            EXPECT_NE(e.Message().find(f.HostPath), std::string::npos) << e.Message();
            passed.push_back(f.Name);
        });
        w.Finish();
        EXPECT_EQ(passed, (std::vector<std::string>{"missing", "gone too"}));
        EXPECT_EQ(entries.size(), files.size());
        // A skipped file must leave no trace: the archive equals one made from a list that never
        // held it.
        EXPECT_EQ(out.Bytes(), OneThreadArchive(files, MethodLZH, 0, true));
    }
}

TEST(ParallelCompress, TheCustomMethodIsRefused) {
    ScratchDir d;
    TStowix c;
    TMemoryStream out;
    TArchiveWriter w(c, out, MethodLH5);
    EXPECT_THROW(AddFilesInParallel(w, MakeFiles(d), MethodCustom, TParallelSettings{}), Exception);
    // The refusal has to come before the first entry is added, so the writer is left empty.
    EXPECT_EQ(w.EntryCount(), 0);
}

TEST(SpillStream, KeepsEveryByteAcrossTheMoveToAFile) {
    // With limit 0 the first write already spills. With 10 the first 6 bytes fit and the second
    // write goes past the limit, so those 6 must be carried over to the file. With 1048576 all
    // 50000 bytes stay in memory.
    for (int64_t limit : {int64_t{0}, int64_t{10}, int64_t{1} << 20}) {
        SCOPED_TRACE(limit);
        TSpillStream s(limit);
        Bytes data = RandomBytes(50000, 3);
        s.WriteBuffer(data.data(), 6);
        s.WriteBuffer(data.data() + 6, static_cast<int32_t>(data.size() - 6));
        EXPECT_EQ(s.Spilled(), limit < 50000);
        EXPECT_EQ(s.Size(), 50000);
        // Rewrite the middle, as the writer does when it stores instead.
        s.SetPosition(100);
        Bytes patch(300, 0xAB);
        s.WriteBuffer(patch.data(), 300);
        std::copy(patch.begin(), patch.end(), data.begin() + 100);
        EXPECT_EQ(s.Position(), 400);
        s.SetPosition(0);
        // Reading back the full size shows that the rewrite in the middle did not cut off what
        // lies behind it.
        Bytes back(data.size());
        s.ReadBuffer(back.data(), static_cast<int32_t>(back.size()));
        EXPECT_EQ(back, data);
        uint8_t more = 0;
        // At the end, Read returns 0, where ReadBuffer would raise.
        EXPECT_EQ(s.Read(&more, 1), 0);
    }
}

// The spill file lies in $TMPDIR, where the user keeps scratch files (a
// small /tmp must not fail a run that TMPDIR has room for); a TMPDIR that
// cannot take it is an error, not a quiet move to /tmp.
TEST(SpillStream, SpillsIntoTheUsersScratchFolder) {
    testsupport::ScratchDir d;
    const char* before = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointer serves only to tell whether the variable was set.
    const std::string saved = before ? before : "";
    auto restore = [&] {
        if (before) ::setenv("TMPDIR", saved.c_str(), 1);
        else ::unsetenv("TMPDIR");
    };
    ::setenv("TMPDIR", d.Path().c_str(), 1);
    {
        TSpillStream s(0);
        uint8_t byte = 1;
        s.WriteBuffer(&byte, 1);
        ASSERT_TRUE(s.Spilled());
        bool inScratch = false;
        // The links of the process's open descriptors reveal a file that has no name in its folder
        // any more.
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            // A descriptor may be gone by the time its link is read. The error code then yields an
            // empty path, which matches nothing, instead of an exception.
            std::error_code ec;
            const std::string to = std::filesystem::read_symlink(e.path(), ec).string();
            // This is a prefix test, since Linux appends a note to the link of a deleted file.
            if (to.rfind(d.Path().string() + "/stowix-spill-", 0) == 0) inScratch = true;
        }
        EXPECT_TRUE(inScratch);
        EXPECT_TRUE(std::filesystem::is_empty(d.Path()));  // no name stays
    }
    ::setenv("TMPDIR", (d.Path().string() + "/missing").c_str(), 1);
    // Construction stands outside the expected throw: the folder is first needed when a write
    // passes the limit.
    TSpillStream s(0);
    uint8_t byte = 1;
    EXPECT_THROW(s.WriteBuffer(&byte, 1), EWriteError);
    restore();
}

}  // namespace stowix
