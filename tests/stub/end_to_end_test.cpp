// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The real stub programs, packed by the tool, run from outside: in the
// terminal through a pipe, and in a window under a virtual X server driven
// by xdotool.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_support.h"

namespace stowix {

using testsupport::BinDir;
using testsupport::OnPath;
using testsupport::ReadFile;
using testsupport::ReadTextIfPresent;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::StowixPath;
using testsupport::WriteFile;

namespace {
// The source tree: this file lies in tests/stub of it.
std::string SourceTree() { return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string(); }

bool Empty(const std::string& dir) { return std::filesystem::is_empty(dir); }

// A sanitizer build's stub is far larger than a trailer can describe, so it
// cannot carry a payload; those builds test the handlers on the recording
// backend only.
using testsupport::Packable;
#define SKIP_UNLESS_PACKABLE(program) \
    if (!Packable(program)) GTEST_SKIP() << program << " is too large to carry a payload (sanitizer build)"

// A payload whose setup program records where it ran and whether its files
// were there; packed with the given stub program.
struct Packed {
    ScratchDir dir;
    std::string tmp = dir / "tmp";
    std::string log = dir / "setup.log";
    std::string stub = dir / "setup.bin";

    explicit Packed(const std::string& program, const std::string& setupFirst = "") {
        const std::string in = dir / "in";
        std::filesystem::create_directories(in);
        std::filesystem::create_directories(tmp);
        // It notes whether it runs in a private folder of the shared one,
        // which is also its TMP and working directory. It is started as
        // ./NAME from that folder, so the folder of $0 is resolved first.
        WriteFile(in + "/oxa_s32.exe", "#!/bin/sh\n" + setupFirst + "d=$(cd \"$(dirname \"$0\")\" && pwd)\n"
                                       "[ -e \"$d/oxa.txt\" ] && [ -e \"$d/zdata1.dsk\" ] && echo files-present >> '" +
                                           log + "'\ncase \"$d\" in '" + tmp + "'/presetup.*) [ \"$TMP\" = \"$d\" ] && "
                                           "[ \"$(pwd)\" = \"$d\" ] && echo private >> '" + log + "';; esac\n"
                                           "echo \"ran $(basename \"$0\")\" >> '" + log + "'\n");
        WriteFile(in + "/oxa.txt", testsupport::TextLike(200000, 3));
        WriteFile(dir / "data.bin", testsupport::RandomBytes(50000, 4));
        auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m lzh \"$3\" oxa_s32.exe oxa.txt", "sh", in,
                             StowixPath(), dir / "payload.arc"});
        if (r.ExitStatus != 0) throw std::runtime_error("create: " + r.Stderr);
        r = RunProgram({StowixPath(), "pack", "-o", stub, "--archive", dir / "payload.arc", "--data",
                        dir / "data.bin", "--stub", BinDir() + "/" + program, "--text", "title=E2E Setup"});
        if (r.ExitStatus != 0) throw std::runtime_error("pack: " + r.Stderr);
    }
    std::vector<std::string> Env() const { return {"TMP=" + tmp, "STOWIX_NO_PAUSE=1"}; }
    std::string Expected() const { return "files-present\nprivate\nran oxa_s32.exe\n"; }
};
}  // namespace

TEST(StubProgram, ImagesFitTheTrailer) {
#ifdef STOWIX_SANITIZED
    GTEST_SKIP() << "sanitizer builds are not built for size";
#endif
    for (const char* name : {"presetup", "presetup-tty"}) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(::stat((BinDir() + "/" + name).c_str(), &st), 0);
        EXPECT_LE(st.st_size, 655359);
    }
}

// presetup loads the X libraries when it opens a window, so it starts on
// machines that have none.
TEST(StubProgram, NeitherVariantNeedsAnXLibrary) {
    if (!OnPath("readelf")) GTEST_SKIP() << "no readelf";
    for (const char* name : {"presetup", "presetup-tty"}) {
        SCOPED_TRACE(name);
        auto r = RunProgram({"/bin/sh", "-c", "readelf -d \"$1\" | grep NEEDED", "sh", BinDir() + "/" + name});
        ASSERT_EQ(r.ExitStatus, 0);
        EXPECT_EQ(r.Stdout.find("libX"), std::string::npos) << r.Stdout;
        EXPECT_EQ(r.Stdout.find("fontconfig"), std::string::npos) << r.Stdout;
        EXPECT_EQ(r.Stdout.find("fltk"), std::string::npos) << r.Stdout;
    }
}

// A packed presetup in a root of its own that holds it and the libraries it
// needs, nothing of X: with DISPLAY naming a server, it shows the terminal
// dialog (here answered with Cancel's letter).
TEST(StubProgram, ShowsTheTerminalDialogWhereNoXLibraryLoads) {
    for (const char* tool : {"Xvfb", "chroot", "unshare", "ldd"})
        if (!OnPath(tool)) GTEST_SKIP() << "no " << tool;
    if (::geteuid() != 0) GTEST_SKIP() << "chroot needs root";
    SKIP_UNLESS_PACKABLE("presetup");
    Packed p("presetup");
    const char* script = R"SH(
set -eu
root=$2/root
mkdir -p "$root/proc" "$root/tmp"
cp "$1" "$root/setup.bin"
for f in $(ldd "$1" | grep -o '/[^ ]*'); do mkdir -p "$root$(dirname "$f")"; cp -L "$f" "$root$f"; done
[ -z "$(find "$root" -name 'libX*')" ] || { echo "X library in the root"; exit 1; }
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3> "$2/display" 2>/dev/null & xpid=$!
trap 'kill $xpid 2>/dev/null' EXIT
for i in $(seq 600); do [ -s "$2/display" ] && break; sleep 0.05; done
# The stub finds its own file through /proc: a private mount of it.
s=0
printf c | DISPLAY=:$(cat "$2/display") TMP=/tmp unshare -m sh -c \
  'mount -t proc proc "$1/proc" && exec chroot "$1" /setup.bin' sh "$root" > "$2/out" 2>&1 || s=$?
echo "status $s"
)SH";
    auto r = RunProgram({"/bin/sh", "-c", script, "sh", p.stub, p.dir.Path().string()});
    const std::string out = ReadTextIfPresent(p.dir / "out");
    EXPECT_EQ(r.Stdout, "status 3\n") << r.Stderr << out;  // cancelled
    EXPECT_NE(out.find("E2E Setup"), std::string::npos) << out;
    EXPECT_NE(out.find("O_k"), std::string::npos) << out;
}

// A shell loop that waits (up to 20 s) until the dialog's title is in the
// file "$DIR/out"; DIR is the shell variable naming the folder.
const char kWaitForDialog[] =
    "for i in $(seq 400); do grep -q 'E2E Setup' \"$DIR/out\" 2>/dev/null && break; sleep 0.05; done";

TEST(StubProgram, RunsInTheTerminal) {
    // Enter after the dialog is up, or piped in before it shows (a key that
    // arrives early waits for the window); the input ends after it.
    const std::string afterTheDialog = std::string(kWaitForDialog) + "; printf '\\n'";
    for (const std::string& input : {afterTheDialog, std::string("printf '\\n'")})
    for (const char* program : {"presetup-tty", "presetup"}) {
        SCOPED_TRACE(std::string(program) + " with " + input);
        SKIP_UNLESS_PACKABLE(program);
        Packed p(program);
        auto r = RunProgram({"/bin/sh", "-c",
                             "DIR=$2; { " + input + "; } | env -u DISPLAY \"$1\" > \"$DIR/out\"; s=$?; "
                             "cat \"$DIR/out\"; exit $s",
                             "sh", p.stub, p.dir.Path().string()},
                            "", p.Env());
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
        EXPECT_NE(r.Stdout.find("E2E Setup"), std::string::npos) << r.Stdout;
        EXPECT_NE(r.Stdout.find("One moment please..."), std::string::npos) << r.Stdout;
        EXPECT_EQ(ReadTextIfPresent(p.log), p.Expected());
        EXPECT_TRUE(Empty(p.tmp));
    }
}

TEST(StubProgram, ProgramsOfThePayloadKeepTheirExecutePermission) {
    SKIP_UNLESS_PACKABLE("presetup-tty");
    ScratchDir dir;
    const std::string in = dir / "in", tmp = dir / "tmp", log = dir / "setup.log";
    std::filesystem::create_directories(in);
    std::filesystem::create_directories(tmp);
    // The setup program reports the permissions of the payload's files as
    // the stub left them.
    WriteFile(in + "/oxa_s32.exe", "#!/bin/sh\nd=$(dirname \"$0\")\ncd \"$d\" && stat -c '%n %a' helper.sh notes.txt > '" +
                                       log + "'\n");
    WriteFile(in + "/helper.sh", std::string("#!/bin/sh\n"));
    WriteFile(in + "/notes.txt", std::string("text\n"));
    ::chmod((in + "/oxa_s32.exe").c_str(), 0755);
    ::chmod((in + "/helper.sh").c_str(), 0755);
    ::chmod((in + "/notes.txt").c_str(), 0644);
    WriteFile(dir / "data.bin", testsupport::RandomBytes(1000, 4));
    auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m lh5 \"$3\" oxa_s32.exe helper.sh notes.txt",
                         "sh", in, StowixPath(), dir / "payload.arc"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    r = RunProgram({StowixPath(), "pack", "-o", dir / "setup.bin", "--archive", dir / "payload.arc", "--data",
                    dir / "data.bin", "--stub", BinDir() + "/presetup-tty"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    r = RunProgram({"/bin/sh", "-c", "umask 022; printf '\\n' | \"$1\"", "sh", dir / "setup.bin"}, "",
                   {"TMP=" + tmp, "STOWIX_NO_PAUSE=1"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(log), "helper.sh 755\nnotes.txt 644\n");
}

TEST(StubProgram, EndOfInputIsTheCloseBox) {
    SKIP_UNLESS_PACKABLE("presetup-tty");
    Packed p("presetup-tty");
    WriteFile(p.tmp + "/oxa.dat", std::string("stale"));
    auto r = RunProgram({p.stub}, "", p.Env());
    EXPECT_EQ(r.ExitStatus, 3);
    EXPECT_NE(r.Stderr.find("standard input ended before an answer; use --yes"), std::string::npos) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(p.log), "");
    // What stood in the shared directory stays.
    EXPECT_EQ(ReadTextIfPresent(p.tmp + "/oxa.dat"), "stale");
}

TEST(StubProgram, TerminationSignalsCloseAndCleanUp) {
    SKIP_UNLESS_PACKABLE("presetup-tty");
    const struct {
        const char* sig;
        int number;
    } signals[] = {{"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};
    for (const auto& [sig, number] : signals) {
        SCOPED_TRACE(sig);
        Packed p("presetup-tty");
        WriteFile(p.tmp + "/oxa.dat", std::string("stale"));
        // The input stays open, so only the signal can end the dialog.
        auto r = RunProgram({"/bin/sh", "-c",
                             "DIR=$3; mkfifo \"$3/fifo\"; \"$1\" < \"$3/fifo\" > \"$3/out\" & pid=$!; exec 3> \"$3/fifo\"; " +
                                 std::string(kWaitForDialog) + "; kill -$2 $pid; wait $pid; echo \"status $?\"",
                             "sh", p.stub, sig, p.dir.Path().string()},
                            "", p.Env());
        EXPECT_EQ(r.Stdout, "status " + std::to_string(128 + number) + "\n") << r.ExitStatus << " " << r.Stderr;
        EXPECT_NE(ReadTextIfPresent(p.dir / "out").find("E2E Setup"), std::string::npos);
        EXPECT_EQ(ReadTextIfPresent(p.tmp + "/oxa.dat"), "stale");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.tmp), {}), 1);
    }
}

TEST(StubProgram, SignalWhileTheSetupProgramRunsWaitsForIt) {
    SKIP_UNLESS_PACKABLE("presetup-tty");
    // The setup program looks for its files only once the signal has
    // reached the stub: the shell notes that in "signalled" when SIGTERM is
    // no longer pending for the stub (its handler has taken it, /proc says).
    Packed p("presetup-tty", "touch \"$(dirname \"$0\")/../../started\"; for i in $(seq 1200); do "
                             "[ -e \"$(dirname \"$0\")/../../signalled\" ] && break; sleep 0.025; done\n");
    const char* signalTaken = R"SH(
taken() {
  for f in SigPnd ShdPnd; do
    m=$(sed -n "s/^$f:[[:space:]]*//p" "/proc/$1/status") || return 1
    [ $(( 0x$m & 0x4000 )) -eq 0 ] || return 1
  done
}
)SH";
    auto r = RunProgram({"/bin/sh", "-c",
                         std::string(signalTaken) +
                             "DIR=$2; mkfifo \"$2/fifo\"; \"$1\" < \"$2/fifo\" > \"$2/out\" & pid=$!; exec 3> \"$2/fifo\"; " +
                             kWaitForDialog + "; printf '\\n' >&3; "
                             "for i in $(seq 1200); do [ -e \"$2/started\" ] && break; sleep 0.025; done; "
                             "kill -TERM $pid; for i in $(seq 1200); do taken $pid || ! kill -0 $pid 2>/dev/null && break; sleep 0.025; done; "
                             "touch \"$2/signalled\"; wait $pid; echo \"status $?\"",
                         "sh", p.stub, p.dir.Path().string()},
                        "", p.Env());
    EXPECT_EQ(r.Stdout, "status 0\n") << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(p.log), p.Expected());
    EXPECT_TRUE(Empty(p.tmp));
}

TEST(StubProgram, RunsInAWindowUnderXvfb) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!OnPath(tool)) GTEST_SKIP() << "no " << tool;
    SKIP_UNLESS_PACKABLE("presetup");
    Packed p("presetup");
    const std::string shot = p.dir / "shot.png";
    // Xvfb picks a free display and names it on descriptor 3.
    const char* script = R"SH(
set -u
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3> "$2/display" 2>/dev/null & xpid=$!
trap 'kill $xpid 2>/dev/null' EXIT
for i in $(seq 600); do [ -s "$2/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$2/display")
"$1" > "$2/out" 2>&1 & spid=$!
w=""
for i in $(seq 600); do w=$(xdotool search --name '^E2E Setup$' 2>/dev/null | head -1); [ -n "$w" ] && break; sleep 0.05; done
[ -n "$w" ] || { echo "no window"; kill $spid; exit 1; }
# Screenshots into $1 until the pixel at client ($2,$3) is $4 (or is not,
# with "!" before it), for up to 20 s.
shot_until() {
  for i in $(seq 200); do
    xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p; s/ *Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p' > "$dir/geometry"
    pos=$(sed -n 1p "$dir/geometry")
    import -window root "$1"
    v=$(convert "$1" -format "%[pixel:p{$((${pos% *} + $2)),$((${pos#* } + $3))}]" info: 2>/dev/null)
    if [ "$4" = "!" ]; then [ "$v" != "$5" ] && return 0; else [ "$v" = "$4" ] && return 0; fi
    sleep 0.1
  done
}
dir=$2
# The window has painted once its picture shows; the strip is full once its
# right end is no longer white (the pause before the launch keeps it so).
shot_until "$3" 30 30 "srgb(180,140,90)"
xdotool key --window "$w" Return 2>/dev/null
shot_until "$4" 300 52 ! "srgb(255,255,255)"
wait $spid; echo "status $?"
)SH";
    // With the pause before the launch, so that the full strip can be seen.
    const std::string during = p.dir / "during.png";
    auto r = RunProgram({"/bin/sh", "-c", script, "sh", p.stub, p.dir.Path().string(), shot, during}, "",
                        {"TMP=" + p.tmp});
    ASSERT_EQ(r.Stdout, "status 0\n") << r.Stderr << ReadTextIfPresent(p.dir / "out");
    EXPECT_EQ(ReadTextIfPresent(p.log), p.Expected());
    EXPECT_TRUE(Empty(p.tmp));

    // The window: 319 x 92, centred; its layout in the screenshot.
    std::ifstream geometry(p.dir / "geometry");
    int x = 0, y = 0, w = 0, h = 0;
    geometry >> x >> y >> w >> h;
    EXPECT_EQ(w, 319);
    EXPECT_EQ(h, 92);
    EXPECT_NEAR(x, (1024 - 319) / 2, 1);
    EXPECT_NEAR(y, (768 - 92) / 2, 1);
    const std::string win = p.dir / "window.png";
    ASSERT_EQ(RunProgram({"convert", shot, "-crop", std::to_string(w) + "x" + std::to_string(h) + "+" +
                                                        std::to_string(x) + "+" + std::to_string(y),
                          "+repage", win})
                  .ExitStatus,
              0);
    // Kept for a look: BIN/stub-window.png.
    std::filesystem::copy_file(win, BinDir() + "/stub-window.png", std::filesystem::copy_options::overwrite_existing);
    auto gray = [&](const std::string& crop, const char* fx, const std::string& image = "") {
        const std::string from = image.empty() ? win : image;
        auto res = RunProgram({"convert", from, "-crop", crop, "+repage", "-colorspace", "gray", "-format",
                               std::string("%[fx:") + fx + "]", "info:"});
        return std::stod(res.Stdout.empty() ? "-1" : res.Stdout);
    };
    struct Area {
        const char* what;
        std::string crop;  // WxH+X+Y in client pixels
        const char* fx;
        double low, high;
    } areas[] = {
        {"white background right of the buttons", "60x20+250+68", "minima", 0.99, 1.0},
        {"white background under the strip", "240x4+67+61", "minima", 0.99, 1.0},
        {"the picture is drawn", "63x57+3+3", "minima", 0.0, 0.5},
        {"the message is written", "245x38+66+8", "minima", 0.0, 0.4},
        {"the gauge's outline", "241x1+67+49", "mean", 0.0, 0.5},
        {"the gauge is empty", "235x4+70+52", "minima", 0.99, 1.0},
        {"the OK button has a face", "60x10+80+70", "mean", 0.5, 0.95},
        {"the Cancel button has a face", "60x10+170+70", "mean", 0.5, 0.95},
    };
    for (const auto& a : areas) {
        SCOPED_TRACE(a.what);
        const double v = gray(a.crop, a.fx);
        EXPECT_GE(v, a.low);
        EXPECT_LE(v, a.high);
    }
    // During the pause: the full strip in the title bar's colour, over the
    // gauge but for its last columns.
    const std::string whole = p.dir / "during-window.png";
    ASSERT_EQ(RunProgram({"convert", during, "-crop", std::to_string(w) + "x" + std::to_string(h) + "+" +
                                                           std::to_string(x) + "+" + std::to_string(y),
                          "+repage", whole})
                  .ExitStatus,
              0);
    std::filesystem::copy_file(whole, BinDir() + "/stub-window-run.png",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_LE(gray("276x11+25+47", "maxima", whole), 0.3);   // inside the strip
    EXPECT_LE(gray("280x1+23+45", "maxima", whole), 0.3);    // its outline
    EXPECT_GE(gray("3x8+304+50", "minima", whole), 0.99);    // the gauge's last columns stay white
}

TEST(StubProgram, DemoInstallerInstallsUnattended) {
    SKIP_UNLESS_PACKABLE("presetup");
    ScratchDir home;
    const std::string tmp = home / "tmp";
    std::filesystem::create_directories(tmp);
    auto r = RunProgram({"/bin/sh", "-c", "env -u DISPLAY \"$1/scripts/demo\" \"$2\"", "sh",
                         SourceTree(), BinDir()},
                        "", {"STOWIX_DEMO_HOME=" + home.Path().string(), "TMP=" + tmp});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;
    EXPECT_NE(r.Stdout.find("installed stowix-demo 1.0"), std::string::npos) << r.Stdout;
    EXPECT_NE(r.Stdout.find("setup program: " + tmp + "/presetup."), std::string::npos) << r.Stdout;
    EXPECT_NE(r.Stdout.find("stowix-demo 1.0\n"), std::string::npos);
    EXPECT_EQ(::access((home / ".local/bin/stowix-demo").c_str(), X_OK), 0);
    EXPECT_EQ(ReadTextIfPresent(home / ".local/share/stowix-demo/quotes.txt"),
              ReadTextIfPresent(SourceTree() + "/examples/demo-installer/quotes.txt"));
    EXPECT_TRUE(Empty(tmp));
}

}  // namespace stowix
