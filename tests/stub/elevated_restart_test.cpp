// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// A setup program that needs an administrator, with the system's refusals
// stood in for (TProcessTable::InjectRefusal): the stub starts itself again
// as one and passes its status on, or says why it could not.
//
// The stub file's image is a small script that records its arguments and
// exits with 7, so that the restarted "stub" shows what it was given.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/stub/stub_fixture.h"

namespace stowix {

using namespace stubtest;
using testsupport::FromString;
using Action = TRecordingBackend::TAction;

namespace {
const char kLaunchError[] = "MessageBox Error during launching oxa_s??.exe! Error-Code:_";

struct Restart {
    StubRun run;
    std::string args = run.Dir() / "restart-args";
    std::vector<std::string> started;  // "elevated PATH" or "plain PATH", in order

    // refusal: what the system says to a start, plain or elevated; target:
    // the run's --target folder (none when empty).
    Restart(bool elevatedAlready, TStartRefusal elevatedRefusal, const std::string& target = "") {
        const std::string image = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args + "'\nexit 7\n";
        run.WriteStub(MakeStubFile(FromString(image), ExampleTexts(),
                                   MakeArchive({{"oxa.txt", FromString("readme")},
                                                {"oxa_s32.exe", SetupScript("oxa_s32.exe", run.Log())}},
                                               2),
                                   FromString("DATA")));
        run.State().OwnArguments = {"--keep", "--", "two words", ""};
        run.State().Keep = true;
        run.State().Target = target;
        run.State().RunsElevated = [elevatedAlready] { return elevatedAlready; };
        run.State().Processes.InjectRefusal = [this, elevatedRefusal](const std::string& path, bool elevated) {
            started.push_back((elevated ? "elevated " : "plain ") + std::filesystem::path(path).filename().string());
            return elevated ? elevatedRefusal : TStartRefusal::ElevationRequired;
        };
        run.Create();
        run.Rec().OnWait(1, Action::Click("Button1"));
        run.RunToEnd();
    }
};
}  // namespace

// A --target folder is emptied for the elevated copy, which takes only an
// empty one, and stays.
TEST(ElevatedRestart, ATargetFolderIsEmptiedForTheElevatedCopy) {
    testsupport::ScratchDir where;
    const std::string target = where / "target";
    Restart r(false, TStartRefusal::None, target);
    EXPECT_EQ(r.run.State().ExitStatus, 7);
    ASSERT_TRUE(std::filesystem::is_directory(target));
    for (const auto& e : std::filesystem::directory_iterator(target)) ADD_FAILURE() << "left in the target: " << e.path();
}

TEST(ElevatedRestart, TheStubStartsItselfAgainAndPassesTheStatusOn) {
    Restart r(false, TStartRefusal::None);
    EXPECT_EQ(r.started, (std::vector<std::string>{"plain oxa_s32.exe", "elevated stub.exe"}));
    // The restarted copy got the stub's own arguments, each as one word,
    // and its status is the run's; the setup program never ran here.
    EXPECT_EQ(testsupport::ReadTextIfPresent(r.args), "--keep\n--\ntwo words\n\n");
    EXPECT_EQ(r.run.State().ExitStatus, 7);
    EXPECT_TRUE(r.run.State().Launched);
    EXPECT_FALSE(std::filesystem::exists(r.run.Log()));
    EXPECT_TRUE(r.run.Rec().Lines("MessageBox ").empty());
    // This copy's private folder is gone, --keep or not: the elevated copy
    // makes its own. Its window went out of sight before the restart (and
    // once more as the run ended).
    EXPECT_TRUE(r.run.SharedHoldsOnly({}));
    EXPECT_FALSE(r.run.State().HasRunFolder());
    EXPECT_EQ(r.run.Rec().Lines("Hide ").size(), 2u);
}

TEST(ElevatedRestart, RefusalsGiveTheLaunchErrorWithTheirCause) {
    const struct {
        const char* what;
        bool elevatedAlready;
        std::vector<std::string> started;
        std::string code, cause;
    } cases[] = {
        {"the consent refused", false, {"plain oxa_s32.exe", "elevated stub.exe"}, "5",
         "stub.exe: the administrator's consent was refused (the setup program needs an administrator; an installer "
         "packed with 'stowix pack --elevate' asks for one before it starts)"},
        // A run that has an administrator's rights is not started again.
        {"already elevated", true, {"plain oxa_s32.exe"}, "11",
         "oxa_s32.exe: the program needs an administrator's rights"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart r(c.elevatedAlready, TStartRefusal::ConsentRefused);
        EXPECT_EQ(r.started, c.started);
        const auto boxes = r.run.Rec().Lines("MessageBox ");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(std::string(kLaunchError) + c.code + "|Setup|48|", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.cause), std::string::npos) << boxes[0];
        EXPECT_EQ(r.run.State().ExitStatus, exit_status::Error);
        EXPECT_FALSE(std::filesystem::exists(r.args));
    }
}

}  // namespace stowix
