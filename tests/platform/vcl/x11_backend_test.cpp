// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The x11 window on a private Xvfb server: the dialog program is shown,
// keys are typed with xdotool, screenshots are taken (x11_dialog.sh).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Has;

using namespace testsupport;

namespace {
// Width and height from a PNG file's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
    const Bytes b = ReadFile(path);
    if (b.size() < 24 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {0, 0};
    auto be32 = [&](std::size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
    };
    return {be32(16), be32(20)};
}

// The number after "NAME " on its line, or -1.
long LineValue(const std::string& text, const std::string& name) {
    const std::size_t at = text.find(name + " ");
    if (at == std::string::npos) return -1;
    return std::strtol(text.c_str() + at + name.size() + 1, nullptr, 10);
}
}  // namespace

TEST(X11Dialog, KeysScreenshotsAndTextsUnderXvfb) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert", "xprop"})
        ASSERT_TRUE(OnPath(tool)) << tool << " is missing: run scripts/install-deps vcl-tests";
    ScratchDir dir;
    const auto r = RunProgram({"/bin/bash", std::string(VCL_TEST_DIR) + "/x11_dialog.sh",
                               BinDir() + "/vcl_dialog_x11", dir.Path().string(), BinDir() + "/x_close_window"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;
    const std::string& out = r.Stdout;
    // Escape did nothing; Enter pressed OK; Enter answered the box.
    EXPECT_TRUE(Has(out, "run1 backend x11\nrun1 create\nrun1 click Button1\nrun1 drawn\nrun1 box 1\nrun1 destroy\n"))
        << out;
    EXPECT_TRUE(Has(out, "run1 exit 0\n")) << out;
    EXPECT_TRUE(Has(out, "run2 create\nrun2 click Button2\nrun2 destroy\n")) << out;  // the letter c
    EXPECT_TRUE(Has(out, "run4 create\nrun4 click Button1\n")) << out;                 // the letter k
    EXPECT_TRUE(Has(out, "run5 create\nrun5 click Button1\n")) << out;                 // Alt+K
    EXPECT_TRUE(Has(out, "run3 exit 0\nrun3 backend x11\nrun3 create\nrun3 destroy\n")) << out;  // the close box
    EXPECT_TRUE(Has(out, "title PreSetup \xE2\x82\xAC caf\xC3\xA9\n")) << out;      // from Windows-1252
    EXPECT_TRUE(Has(out, "box-title Setup\n")) << out;
    EXPECT_TRUE(Has(out, "icon Icon (32 x 32)\n")) << out;  // the application's icon
    // The picture's first and last pixel of its top row at client x 3 and
    // 65, the white window right of it.
    EXPECT_TRUE(Has(out, "picture srgb(0,0,160) srgb(248,0,160) srgb(255,255,255)\n")) << out;
    // The strip in the active caption colour; the gauge's last columns
    // still show beyond it.
    EXPECT_TRUE(Has(out, "strip srgb(0,0,128)\n")) << out;
    EXPECT_TRUE(Has(out, "gauge-tail srgb(255,255,255)\n")) << out;
    // Drawings are not kept: where the box covered the strip, the repaint
    // shows the (white) gauge again; elsewhere the strip stays.
    EXPECT_TRUE(Has(out, "uncovered srgb(255,255,255)\n")) << out;
    EXPECT_TRUE(Has(out, "outside srgb(0,0,128)\n")) << out;
    // Right and bottom exclusive, black one-pixel outline, brush inside.
    EXPECT_TRUE(Has(out, "edges srgb(255,255,255) srgb(0,0,0) srgb(0,0,0) srgb(255,255,255) srgb(0,0,0) srgb(0,0,128)\n"))
        << out;
    // Tab moved the focus to Cancel, and Enter pressed the focused button.
    EXPECT_TRUE(Has(out, "run6 create\nrun6 click Button2\nrun6 destroy\n")) << out;
    // A long message stays inside its label: below and beside it the window
    // is as with the short one.
    EXPECT_TRUE(Has(out, "long-below 0\n")) << out;
    EXPECT_TRUE(Has(out, "long-beside 0\n")) << out;
    EXPECT_TRUE(Has(out, "long-label-differs yes\n")) << out;
    // Xft's text is anti-aliased; the core font's is black on white, and
    // there is text.
    EXPECT_GT(LineValue(out, "xft-label-colours"), 2) << out;
    EXPECT_EQ(LineValue(out, "core-label-colours"), 2) << out;
    EXPECT_TRUE(Has(out, "core-label-ink 0\n")) << out;
    EXPECT_TRUE(Has(out, "run8 backend x11\nrun8 create\nrun8 click Button2\n")) << out;
    // The licence's own window: its title, the white field, the thumb at
    // the top that Page Down moved; Tab and Enter declined, the letter a
    // accepted and the dialog came.
    EXPECT_TRUE(Has(out, "licence-title PreSetup - Licence\n")) << out;
    EXPECT_TRUE(Has(out, "licence-field srgb(255,255,255)\nlicence-thumb srgb(192,192,192)\n")) << out;
    EXPECT_TRUE(Has(out, "licence-paged srgb(223,223,223)\n")) << out;
    EXPECT_TRUE(Has(out, "run9 exit 3\nrun9 backend x11\nrun9 licence declined\n")) << out;
    EXPECT_FALSE(Has(out, "run9 create")) << out;
    EXPECT_TRUE(Has(out, "run10 backend x11\nrun10 licence accepted\nrun10 create\nrun10 click Button2\n")) << out;
    for (const char* shot : {"dialog.png", "box.png", "after.png", "long.png", "core.png", "licence.png"}) {
        const std::string path = dir / shot;
        EXPECT_EQ(PngSize(path), (std::pair<uint32_t, uint32_t>{800, 600})) << shot;
        EXPECT_GT(std::filesystem::file_size(path), 2000u) << shot;  // more than an empty screen
        // Kept for a look: BIN/x11-SHOT.
        std::filesystem::copy_file(path, BinDir() + "/x11-" + shot, std::filesystem::copy_options::overwrite_existing);
    }
}

TEST(X11Dialog, WithoutXLibrariesTheTerminalWithoutXftTheCoreFonts) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert", "chroot", "unshare", "ldd", "ldconfig"})
        ASSERT_TRUE(OnPath(tool)) << tool << " is missing: run scripts/install-deps vcl-tests";
    if (::geteuid() != 0) GTEST_SKIP() << "chroot needs root";
    ScratchDir dir;
    const auto r = RunProgram({"/bin/bash", std::string(VCL_TEST_DIR) + "/x11_no_libraries.sh",
                               BinDir() + "/vcl_dialog_x11", dir.Path().string()});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;
    const std::string& out = r.Stdout;
    // No libX11 in the root: DISPLAY names a server that answers, and the
    // dialog is the terminal's.
    EXPECT_TRUE(Has(out, "bare-has-x11 0\n")) << out;
    EXPECT_TRUE(Has(out, "bare exit 0\nbare backend terminal\nbare create\nbare click Button2\nbare destroy\n"))
        << out;
    EXPECT_TRUE(Has(out, "bare terminal-dialog\n")) << out;
    // libX11 without libXft: the window, its texts in a core font.
    EXPECT_TRUE(Has(out, "plain-has-xft 0\n")) << out;
    EXPECT_TRUE(Has(out, "plain exit 0\nplain backend x11\nplain create\nplain click Button2\nplain destroy\n"))
        << out;
    EXPECT_EQ(LineValue(out, "plain-label-colours"), 2) << out;
    EXPECT_TRUE(Has(out, "plain-label-ink 0\n")) << out;
    std::filesystem::copy_file(dir / "core-root.png", BinDir() + "/x11-core-root.png",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST(X11Dialog, FallsBackToTheTerminalWithoutADisplay) {
    for (const char* display : {"DISPLAY=", "DISPLAY=:4711", "DISPLAY=no-such-host.invalid:0"}) {
        const auto r = RunProgram({BinDir() + "/vcl_dialog_x11"}, "c", {display});
        EXPECT_EQ(r.ExitStatus, 0) << display;
        EXPECT_EQ(r.Stderr, "backend terminal\ncreate\nclick Button2\ndestroy\n") << display;
        EXPECT_NE(r.Stdout.find("<O_k>  [Can_cel]"), std::string::npos) << display;
    }
}

}  // namespace stowix
