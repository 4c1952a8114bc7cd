#include "platform/win/module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {
constexpr HMODULE kKernel = 1;
constexpr HMODULE kUser = 2;

// What KERNEL's GetVersionEx stands for here: the address only has to exist.
void KernelGetVersionEx() {}
}  // namespace

ShortString HostToDosPath(const std::string& hostPath) {
    std::string dos = "C:";
    for (char ch : hostPath) dos += ch == '/' ? '\\' : ch;
    if (dos.size() > ShortString::MaxLength) return ShortString();
    return ShortString(dos);
}

ShortString GetModuleFileName() {
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return ShortString();
    return HostToDosPath(std::string(buf, static_cast<std::size_t>(n)));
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

HMODULE GetModuleHandle(const char* moduleName) {
    if (moduleName == nullptr) return 0;
    if (SameTextAscii(moduleName, "KERNEL")) return kKernel;
    if (SameTextAscii(moduleName, "USER")) return kUser;
    return 0;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
    if (module == kKernel && procName != nullptr && std::string(procName) == "GetVersionEx")
        return &KernelGetVersionEx;
    return nullptr;
}
