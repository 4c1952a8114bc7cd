// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The start of the stub as an administrator through the real shell (Wine
// runs everything as one, so the refusal that leads there is stood in for):
// the stub file's image is the end-to-end test's setup program, which
// reports the arguments it was given and exits with STOWIX_SETUP_EXIT.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/stub/stub_fixture.h"

namespace stowix {

using namespace stubtest;
using testsupport::FromString;
using Action = TRecordingBackend::TAction;

TEST(ElevatedRestart, TheShellStartsTheStubAgainWithItsArguments) {
    StubRun run;
    const std::string report = (std::filesystem::path(run.Dir().Path()) / "report.txt").string();
    ASSERT_EQ(::_putenv_s("STOWIX_SETUP_REPORT", report.c_str()), 0);
    ASSERT_EQ(::_putenv_s("STOWIX_SETUP_EXIT", "9"), 0);
    run.WriteStub(MakeStubFile(testsupport::ReadFile(STOWIX_TEST_SETUP_PROGRAM), ExampleTexts(),
                               MakeArchive({{"oxa_s32.exe", FromString("never started")}}, 0), FromString("DATA")));
    run.State().OwnArguments = {"--yes", "--", "two words", "quote \" inside"};
    run.State().RunsElevated = [] { return false; };
    std::vector<bool> starts;
    run.State().Processes.InjectRefusal = [&starts](const std::string&, bool elevated) {
        starts.push_back(elevated);
        return elevated ? TStartRefusal::None : TStartRefusal::ElevationRequired;
    };
    run.Create();
    run.Rec().OnWait(1, Action::Click("Button1"));
    run.RunToEnd();
    EXPECT_EQ(starts, (std::vector<bool>{false, true}));
    EXPECT_TRUE(run.Rec().Lines("MessageBox ").empty());
    EXPECT_EQ(run.State().ExitStatus, 9);
    EXPECT_TRUE(run.SharedHoldsOnly({}));
    std::string text = testsupport::ReadTextIfPresent(report);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_NE(text.find("\\stub.exe\n"), std::string::npos) << text;
    EXPECT_NE(text.find("arg [--yes]\narg [--]\narg [two words]\narg [quote \" inside]\n"), std::string::npos) << text;
    ::_putenv_s("STOWIX_SETUP_REPORT", "");
    ::_putenv_s("STOWIX_SETUP_EXIT", "");
}

}  // namespace stowix
