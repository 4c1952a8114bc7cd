// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/win/host_module.h"

namespace stowix {

ShortString HostToDosPath(const std::string& hostPath) {
    std::string dos = "C:";
    for (char ch : hostPath) dos += ch == '/' ? '\\' : ch;
    return ShortString::Whole(dos).value_or(ShortString());
}

ShortString GetModuleFileName() {
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return ShortString();
    return HostToDosPath(std::string(buf, static_cast<std::size_t>(n)));
}

std::string ModuleFilePath() {
    // The kernel gives the whole path; a buffer too small is grown.
    for (std::string buf(PATH_MAX, '\0');; buf.resize(buf.size() * 2)) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n <= 0) return std::string();
        if (static_cast<std::size_t>(n) < buf.size()) {
            std::string dos = "C:";
            for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) dos += buf[i] == '/' ? '\\' : buf[i];
            return dos;
        }
    }
}

std::string ModuleFileProblem() {
    char buf[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n > 0) {
        if (HostToDosPath(std::string(buf, static_cast<std::size_t>(n))).empty())
            return "the path of this program's file is longer than 255 characters";
        return "";
    }
    const int err = errno;
    // The kernel tells a program its own file only through /proc.
    struct stat st {};
    if (::stat("/proc/self", &st) != 0)
        return "/proc is not mounted, so this program cannot find its own file (/proc/self/exe)";
    return std::string("cannot read /proc/self/exe: ") + std::strerror(err);
}

// Every POSIX host has it: the stub's programs ask only that it exists.
bool HostHasGetVersionEx() { return true; }

}  // namespace stowix
