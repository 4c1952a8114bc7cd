// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The terminal backend, driven through pipes: the dialog program for the
// whole path, and in-process for the end-of-input rule.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/vcl/terminal_backend.h"
#include "tests/support/test_support.h"
#include "test_form.h"

namespace stowix {

using testsupport::BinDir;
using testsupport::RunProgram;
using testsupport::Has;

namespace {
}  // namespace

TEST(TerminalDialog, KeysFromAPipe) {
    struct Case {
        std::string Input;
        std::vector<std::string> Args;
        std::string Events;  // stderr, exactly
    };
    const std::string ok = "backend terminal\ncreate\nclick Button1\ndrawn\ndestroy\n";
    const Case cases[] = {
        {"\n", {}, ok},
        {"\r\n", {}, ok},
        {"k", {}, ok},
        {"c", {}, "backend terminal\ncreate\nclick Button2\ndestroy\n"},
        {"", {}, "backend terminal\ncreate\ndestroy\n"},          // end of input: the close box
        {"zq\x1b[C\x1b\n", {}, ok},                             // unknown keys, a cursor key and Escape do nothing
        {"\n", {"--box", "Failed!"}, "backend terminal\ncreate\nclick Button1\ndrawn\nbox 1\ndestroy\n"},
        {"\n\n", {"--box", "Failed!"}, "backend terminal\ncreate\nclick Button1\ndrawn\nbox 1\ndestroy\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {BinDir() + "/vcl_dialog_tty"};
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        const auto r = RunProgram(argv, c.Input);
        EXPECT_EQ(r.ExitStatus, 0) << testsupport::ToHex(testsupport::FromString(c.Input));
        EXPECT_EQ(r.Stderr, c.Events) << testsupport::ToHex(testsupport::FromString(c.Input));
    }
}

TEST(TerminalDialog, ShowsTitleMessageButtonsBarAndBoxes) {
    const auto r = RunProgram({BinDir() + "/vcl_dialog_tty", "--box", "Caf\xE9 \x1b[31mred"}, "\n");
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const std::string& out = r.Stdout;
    EXPECT_TRUE(Has(out, "== PreSetup \xE2\x82\xAC caf\xC3\xA9 ==\n")) << out;  // converted to UTF-8
    EXPECT_TRUE(Has(out, "  PreSetup will prepare the temporary files needed for\n  installation.\n")) << out;
    EXPECT_TRUE(Has(out, "  <O_k>  [Can_cel]\n")) << out;      // default button, mnemonics
    EXPECT_TRUE(Has(out, "  |" + std::string(31, '.') + "|\n")) << out;  // the empty gauge
    EXPECT_TRUE(Has(out, "== PreSetup \xE2\x82\xAC caf\xC3\xA9 (busy) ==\n")) << out;
    EXPECT_TRUE(Has(out, "  One moment please...\n")) << out;
    EXPECT_TRUE(Has(out, "  (Ok)  (Cancel)\n")) << out;        // disabled
    // The last step reaches x = 303; the white strip's last column shows behind it.
    EXPECT_TRUE(Has(out, "  |" + std::string(35, '#') + ".|\n")) << out;
    EXPECT_TRUE(Has(out, "*** Setup ***\n(!) Caf\xC3\xA9 ?[31mred\n<OK>\n")) << out;  // no escape reaches the terminal
}

TEST(TerminalBackend, EndOfInputClosesOnlyWhenTheProgramWaits) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    ASSERT_EQ(write(in[1], "\n", 1), 1);
    close(in[1]);  // input ends right behind the Enter
    std::vector<std::string> notes;
    {
        TApplication app(CreateTerminalBackend({in[0], out[1]}));
        TTestForm& form = app.CreateForm<TTestForm>(notes);
        bool stillRunning = false;
        form.OnOk = [&] {
            for (int i = 0; i < 20; ++i) app.ProcessMessages();  // busy: input has ended meanwhile
            stillRunning = !app.Terminated();
        };
        app.Run();  // after the handler, the idle wait finds the end: closed
        EXPECT_TRUE(stillRunning);
        EXPECT_TRUE(app.Terminated());
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"create", "click Button1", "destroy"}));
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    EXPECT_GT(n, 0);
    close(in[0]);
    close(out[0]);
    close(out[1]);
}

}  // namespace stowix
