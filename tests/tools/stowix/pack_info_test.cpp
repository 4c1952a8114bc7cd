// stowix pack and stowix info, through the built tool.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/rtl/streams.h"
#include "stub/payload_layout.h"
#include "tests/support/test_support.h"

using testsupport::Bytes;
using testsupport::FromString;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::StowixPath;
using testsupport::WriteFile;

namespace {
struct PackInputs {
    ScratchDir dir;
    std::string stub = dir / "image.bin", archive = dir / "a.arc", data = dir / "d.bin", out = dir / "setup.exe";
    PackInputs() {
        WriteFile(stub, Bytes(1234, 'S'));
        WriteFile(archive, FromString("KAVO\x1a" "LZH" + std::string(13, '\0')));
        WriteFile(data, Bytes(300, 'D'));
    }
    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        std::vector<std::string> a = {StowixPath(), "pack", "-o", out, "--archive", archive, "--data", data,
                                      "--stub", stub};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};

payload::Layout LayoutOf(const std::string& path) {
    TFileStream f(path, TFileStream::fmOpenRead);
    return payload::ReadLayout(f);
}
}  // namespace

TEST(Pack, BuildsAStubWithDefaultAndGivenTexts) {
    PackInputs in;
    WriteFile(in.dir / "texts.conf", std::string("# texts of this setup\n"
                                                 "title=Demo Setup\n"
                                                 "\n"
                                                 "  2 = left as written\r\n"
                                                 "cancel=&Stop\n"));
    auto r = RunProgram(in.Args({"--config", in.dir / "texts.conf", "--text", "cancel=&Quit", "--text", "6=Caf\xc3\xa9 \xe2\x82\xac"}));
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const Bytes file = ReadFile(in.out);
    ASSERT_EQ(file.size(), 1234u + payload::EncodeTexts(LayoutOf(in.out).Texts).size() + 21 + 300 + 4);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 1234, Bytes(1234, 'S').begin()));
    EXPECT_EQ(file[1234], 0);  // the skipped byte
    EXPECT_EQ(testsupport::ToHex(Bytes(file.end() - 4, file.end())), testsupport::ToHex(Bytes{0x7B, 0x00, 0x04, 0xDE}));
    auto l = LayoutOf(in.out);
    ASSERT_EQ(l.Problem, payload::LayoutProblem::None);
    const auto defaults = payload::DefaultTexts();
    EXPECT_EQ(l.Texts[1], "&Quit");         // --text wins over the file
    EXPECT_EQ(l.Texts[2], " left as written");
    EXPECT_EQ(l.Texts[3], defaults[3]);
    EXPECT_EQ(l.Texts[5], defaults[5]);
    EXPECT_EQ(l.Texts[6], "Caf\xe9 \x80");  // stored in Windows-1252
    EXPECT_EQ(l.Texts[7], defaults[7]);
    EXPECT_EQ(l.Texts[8], "Demo Setup");
    EXPECT_EQ(l.Texts[9], "21");
    EXPECT_EQ(l.Texts[10], "300");
    EXPECT_EQ(Bytes(file.begin() + l.BlobStart, file.begin() + l.BlobStart + 21), ReadFile(in.archive));
    struct stat st {};
    ASSERT_EQ(::stat(in.out.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
}

TEST(Pack, RefusesWhatTheStubCannotCarry) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        int status;
        std::string message;
        bool bigStub = false;
    } cases[] = {
        {"text over 255 bytes", {"--text", "2=" + std::string(256, 'x')}, 2, "at most 255"},
        {"255 bytes after conversion is fine", {"--text", "2=" + std::string(255, 'x')}, 0, ""},
        {"a character that grows past 255", {"--text", "2=" + std::string(254, 'x') + "\xc3\xa9\xc3\xa9"}, 2,
         "at most 255"},
        {"unknown key", {"--text", "colour=red"}, 2, "unknown text key 'colour'"},
        {"the sizes are not settable", {"--text", "9=5"}, 2, "blob size"},
        {"no =", {"--text", "title"}, 2, "K=VALUE"},
        {"no Windows-1252 form", {"--text", "title=\xce\xa9"}, 2, "U+03A9"},
        {"not UTF-8", {"--text", "title=\xff"}, 2, "not UTF-8"},
        {"image too large for the trailer", {}, 1, "at most 655359", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackInputs in;
        if (c.bigStub) WriteFile(in.stub, Bytes(655360, 'S'));
        auto r = RunProgram(in.Args(c.extra));
        EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
        EXPECT_NE(r.Stderr.find(c.message), std::string::npos) << r.Stderr;
        // Nothing half-written is left behind.
        EXPECT_EQ(::access(in.out.c_str(), F_OK) == 0, c.status == 0);
    }
    PackInputs in;
    WriteFile(in.stub, Bytes(655359, 'S'));
    EXPECT_EQ(RunProgram(in.Args()).ExitStatus, 0);
    EXPECT_EQ(LayoutOf(in.out).Tail.ImageLength(), 655359);
}

TEST(Pack, MissingInputsAndUsage) {
    PackInputs in;
    auto r = RunProgram({StowixPath(), "pack", "-o", in.out, "--archive", in.archive});
    EXPECT_EQ(r.ExitStatus, 2);
    EXPECT_NE(r.Stderr.find("--data"), std::string::npos);
    r = RunProgram({StowixPath(), "pack", "-o", in.out, "--archive", in.dir / "none.arc", "--data", in.data,
                    "--stub", in.stub});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("none.arc"), std::string::npos);
    r = RunProgram({StowixPath(), "pack", "--help"});
    EXPECT_EQ(r.ExitStatus, 0);
    EXPECT_NE(r.Stdout.find("launch-error"), std::string::npos);
}

TEST(Info, ShowsAWellFormedStub) {
    PackInputs in;
    ASSERT_EQ(RunProgram(in.Args()).ExitStatus, 0);
    auto r = RunProgram({StowixPath(), "info", in.out});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    for (const char* line : {"trailer:     123 0 4 222", "image:       N = (123 + 256 * 0) * 10 + 4 = 1234 bytes",
                             "texts:       at 1235", "   1 cancel        \"Can&cel\"",
                             "   5 expand-error  \"Error decompressing temporary files. C:\\\\temp full",
                             "   9 blob1-size    \"21\"", "blob 1:      archive at ", "21 bytes",
                             "blob 2:      data at ", "300 bytes", "status:      well-formed"})
        EXPECT_NE(r.Stdout.find(line), std::string::npos) << line << "\n" << r.Stdout;
}

TEST(Info, SaysWhatIsWrongWithADamagedStub) {
    PackInputs in;
    ASSERT_EQ(RunProgram(in.Args()).ExitStatus, 0);
    const Bytes good = ReadFile(in.out);
    const int64_t blobStart = LayoutOf(in.out).BlobStart;
    auto variant = [&](const std::function<void(Bytes&)>& change) {
        Bytes b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
        std::string message;
    } cases[] = {
        {"not a stub", Bytes(100, 'x'), "not a packed setup stub"},
        {"too short", FromString("ab"), "too short"},
        {"blob cut off", variant([](Bytes& b) { b.erase(b.end() - 104, b.end() - 4); }), "past the trailer"},
        {"bytes left over", variant([](Bytes& b) { b.insert(b.end() - 4, 7, 'z'); }), "7 unaccounted bytes"},
        {"image length wrong", variant([](Bytes& b) { b[b.size() - 3] = 0xFF; }), "ends inside the ten"},
        {"archive without its header", variant([&](Bytes& b) { b.at(static_cast<std::size_t>(blobStart)) ^= 0xFF; }),
         "does not begin with an archive header"},
        {"size text spoiled", variant([&](Bytes& b) { b.at(static_cast<std::size_t>(blobStart) - 5) = 'x'; }),
         "not a size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(in.dir / "damaged.exe", c.file);
        auto r = RunProgram({StowixPath(), "info", in.dir / "damaged.exe"});
        EXPECT_EQ(r.ExitStatus, 1) << r.Stdout;
        EXPECT_NE(r.Stderr.find("damaged.exe"), std::string::npos) << r.Stderr;
        EXPECT_NE(r.Stderr.find(c.message), std::string::npos) << r.Stderr;
    }
}
