// On a real terminal the backend switches to raw keys and must leave the
// terminal as it found it, however the program ends.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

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

// Runs the dialog with the terminal as its input and output; `act` is done
// after a short start-up (write keys, or send a signal). Returns the wait status.
template <class Act>
int RunOnTerminal(Pty& pty, const std::vector<std::string>& args, Act act) {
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
    std::thread drain([&pty, &ended] {
        char buf[4096];
        fcntl(pty.Master, F_SETFL, O_NONBLOCK);
        while (!ended) {
            while (read(pty.Master, buf, sizeof buf) > 0) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    act(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    ended = true;
    drain.join();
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
        const int status = RunOnTerminal(pty, c.Args, [&](pid_t pid) {
            EXPECT_FALSE(pty.LocalFlags() & ICANON) << c.Name << ": raw keys while running";
            if (!c.Keys.empty()) {
                EXPECT_EQ(write(pty.Master, c.Keys.data(), c.Keys.size()), ssize_t(c.Keys.size()));
            }
            if (c.Signal == SIGHUP) std::this_thread::sleep_for(std::chrono::milliseconds(200));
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
