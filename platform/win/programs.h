// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Starting a program and asking whether it still runs.
//
// WinExec starts the program file at a DOS path directly, without a shell:
// the whole text is the path, nothing is split or interpreted. It returns an
// instance handle of 32 or more, or a DOS error code below 32. This system
// keeps no execute permission, so a program file that lacks it gets it for
// its owner before it starts; a program file owned by another user is not
// started (access denied). GetModuleUsage is 1 while the started process
// runs and 0 once it has ended (it is reaped then).
//
// The table of started processes belongs to its owner, not to the process:
// a table that goes away forgets its children without waiting for them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/short_string.h"

namespace stowix {

using HINSTANCE = uint16_t;

constexpr uint16_t SW_HIDE = 0;
constexpr uint16_t SW_SHOWNORMAL = 1;
constexpr uint16_t SW_SHOW = 5;

// WinExec's error codes.
namespace winexec_error {
constexpr HINSTANCE OutOfMemory = 0;
constexpr HINSTANCE FileNotFound = 2;
constexpr HINSTANCE PathNotFound = 3;
constexpr HINSTANCE AccessDenied = 5;
constexpr HINSTANCE NotEnoughMemory = 8;
constexpr HINSTANCE NotExecutable = 11;
}  // namespace winexec_error

// How a program starts beyond its path: arguments handed over as they are
// (each one word, never split or read by a shell), its environment and its
// working directory.
struct TProgramStart {
    std::vector<std::string> Arguments;    // behind the program's own name
    std::vector<std::string> Environment;  // "NAME=value"; empty: this process's own
    std::string WorkingDirectory;          // host path; empty: this process's own
};

// The current directory as a host path; empty when it cannot be had.
std::string CurrentDirectory();

// A start the system refused for want of an administrator's rights.
// ElevationRequired: the program's manifest asks for an administrator and
// this process has none (Windows' ERROR_ELEVATION_REQUIRED, 740; WinExec
// gives 11). ConsentRefused: the consent asked for was refused or nobody
// gave it (ERROR_CANCELLED, 1223; StartElevated gives 5).
enum class TStartRefusal { None, ElevationRequired, ConsentRefused };

// Whether this process runs with an administrator's rights: an elevated
// token on Windows, the effective user root elsewhere.
bool ProcessIsElevated();

class TProcessTable {
public:
    TProcessTable() = default;
    ~TProcessTable();
    TProcessTable(const TProcessTable&) = delete;
    TProcessTable& operator=(const TProcessTable&) = delete;
    TProcessTable(TProcessTable&&) = default;
    TProcessTable& operator=(TProcessTable&&) = default;

    HINSTANCE WinExec(const char* cmdLine, uint16_t cmdShow);
    HINSTANCE WinExec(const char* cmdLine, uint16_t cmdShow, const TProgramStart& start);
    int16_t GetModuleUsage(HINSTANCE instance);
    // The exit status of a program that has ended (GetModuleUsage gave 0):
    // its exit code, or 128 + the signal that ended it. -1 while it runs or
    // for a handle this table did not give out.
    int ExitStatus(HINSTANCE instance) const;
    // Why the last WinExec that returned an error code failed, in the host's
    // words (the system's error text, the path, the remedy where there is
    // one); empty when it is not known.
    const std::string& FailureCause() const { return failureCause_; }
    // The refusal behind the last start that failed (None for any other
    // failure, and after a start that succeeded).
    TStartRefusal LastRefusal() const { return lastRefusal_; }

    // Starts the program file at a host path as an administrator: on
    // Windows through the shell's "runas" verb, so that Windows asks for an
    // administrator's consent first; the program gets the system's own
    // environment for an elevated program. Elsewhere there is nothing to ask
    // for and the program starts as WinExec starts it. Arguments are handed
    // over as WinExec hands them; the handle and the error codes are
    // WinExec's, a refused consent being 5 with LastRefusal ConsentRefused.
    HINSTANCE StartElevated(const std::string& hostPath, const std::vector<std::string>& arguments);

    // Tests stand in for the system's refusals here (an administrator's
    // consent cannot be refused on a test machine, and Wine runs everything
    // as one): asked before each start with the host path and whether the
    // start is StartElevated's, a refusal other than None fails the start as
    // the system would have.
    std::function<TStartRefusal(const std::string& hostPath, bool elevated)> InjectRefusal;

private:
    HINSTANCE Start(const std::string& host, uint16_t cmdShow, const TProgramStart& start, int& err);
    static std::string CauseOf(const std::string& host, int err);
    // Fails a start with the refusal: its code, its cause, LastRefusal.
    HINSTANCE Refuse(const std::string& hostPath, TStartRefusal refusal);
    struct Started {
        HINSTANCE Instance;
        intptr_t Process;  // the pid; on Windows the process handle, which the table closes
        bool Running;
        int Status;
    };
    std::vector<Started> started_;
    HINSTANCE next_ = 32;
    std::string failureCause_;
    TStartRefusal lastRefusal_ = TStartRefusal::None;
};

}  // namespace stowix
