// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// On a real terminal the backend switches to raw keys and must leave the
// terminal as it found it, however the program ends.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace stowix {

namespace {

struct Pty {
    int Master = -1, Slave = -1;
    Pty() {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return;
        Slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (Slave >= 0) close(Slave);
        if (Master >= 0) close(Master);
    }
    tcflag_t LocalFlags() const {
        termios t{};
        tcgetattr(Slave, &t);
        return t.c_lflag;
    }
};

// What the program has written to the terminal so far; a thread fills it.
class TerminalOutput {
public:
    void Append(const char* b, std::size_t n) {
        std::lock_guard<std::mutex> lock(m_);
        text_.append(b, n);
    }
    bool Contains(const std::string& s) const {
        std::lock_guard<std::mutex> lock(m_);
        return text_.find(s) != std::string::npos;
    }
    std::string Text() const {
        std::lock_guard<std::mutex> lock(m_);
        return text_;
    }

private:
    mutable std::mutex m_;
    std::string text_;
};

// Runs the dialog with the terminal as its input and output; `act(pid, out)`
// is done once the program has taken the terminal into raw mode (which it
// does after its signal handlers are in place): write keys, or send a
// signal. Returns the wait status.
template <class Act>
int RunOnTerminal(Pty& pty, const std::vector<std::string>& args, Act act, std::string* output = nullptr) {
    const std::string bin = testsupport::BinDir() + "/vcl_dialog_tty";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pty.Slave, 0);
        dup2(pty.Slave, 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(bin.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    // Keep the master drained so the program never blocks on output.
    std::atomic<bool> ended{false};
    TerminalOutput seen;
    std::thread drain([&pty, &ended, &seen] {
        char buf[4096];
        fcntl(pty.Master, F_SETFL, O_NONBLOCK);
        // One more pass once the program has ended takes what it wrote last.
        for (bool last = false; !last;) {
            last = ended;
            for (ssize_t n; (n = read(pty.Master, buf, sizeof buf)) > 0;) seen.Append(buf, std::size_t(n));
            if (!last) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_TRUE(testsupport::WaitUntil([&pty] { return !(pty.LocalFlags() & ICANON); }))
        << "the program never took the terminal into raw mode";
    act(pid, seen);
    int status = 0;
    waitpid(pid, &status, 0);
    ended = true;
    drain.join();
    if (output != nullptr) *output = seen.Text();
    return status;
}

}  // namespace

TEST(TerminalRawMode, SettingsComeBackOnEveryWayOut) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::string Keys;  // written to the terminal
        int Signal;        // or sent to the program
    };
    const Case cases[] = {
        {"Cancel key", {}, "c", 0},
        {"Ctrl-C is the close box", {}, "\x03", 0},
        {"SIGTERM while idle", {}, "", SIGTERM},
        {"SIGHUP during a run", {"--steps", "100", "--step-ms", "20"}, "\r", SIGHUP},
    };
    for (const auto& c : cases) {
        Pty pty;
        ASSERT_GE(pty.Slave, 0);
        const tcflag_t before = pty.LocalFlags();
        ASSERT_TRUE(before & ICANON);
        const int status = RunOnTerminal(pty, c.Args, [&](pid_t pid, const TerminalOutput& out) {
            EXPECT_FALSE(pty.LocalFlags() & ICANON) << c.Name << ": raw keys while running";
            if (!c.Keys.empty()) {
                EXPECT_EQ(write(pty.Master, c.Keys.data(), c.Keys.size()), ssize_t(c.Keys.size()));
            }
            if (c.Signal == SIGHUP) {
                // The run is under way once its caption shows.
                EXPECT_TRUE(testsupport::WaitUntil([&out] { return out.Contains("One moment please"); })) << c.Name;
            }
            if (c.Signal) kill(pid, c.Signal);
        });
        if (c.Signal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << c.Name << " " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.Name << " " << status;
        }
        EXPECT_EQ(pty.LocalFlags(), before) << c.Name;
    }
}

TEST(TerminalRawMode, LinesAreCutToTheTerminalWidth) {
    // A line that wrapped would break the redraw in place, which moves up
    // by the number of lines it printed.
    Pty pty;
    ASSERT_GE(pty.Slave, 0);
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 20;
    ASSERT_EQ(ioctl(pty.Slave, TIOCSWINSZ, &ws), 0);
    std::string out;
    RunOnTerminal(pty, {}, [&](pid_t, const TerminalOutput&) { EXPECT_EQ(write(pty.Master, "c", 1), 1); }, &out);
    ASSERT_NE(out.find("== PreSetup"), std::string::npos) << out;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        start = end + 1;
        // Columns: code points outside the escape sequences.
        std::size_t columns = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') {
                while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i])) ) ++i;
                continue;
            }
            if (line[i] != '\r' && (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++columns;
        }
        EXPECT_LE(columns, 19u) << line;
    }
}

}  // namespace stowix
