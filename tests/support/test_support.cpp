// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tests/support/test_support.h"

#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "payload/payload_layout.h"

extern char** environ;

namespace stowix {

#ifndef _WIN32
#endif

namespace testsupport {

// Windows: win32_host_support.cpp.
#ifndef _WIN32
ScratchDir::ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "stowix-test-XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}
#endif

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Make read-only files and folders removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink()) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                           std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

// Paths are host texts, UTF-8 on Windows too (not the ANSI code page the
// library would read a char string in); POSIX takes the bytes as they are.
static std::filesystem::path HostFsPath(const std::string& path) { return std::filesystem::path(std::u8string(path.begin(), path.end())); }

Bytes ReadFile(const std::string& path) {
    std::ifstream in(HostFsPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadTextIfPresent(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return "";
    const Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
}

void WriteFile(const std::string& path, const Bytes& data) {
    std::ofstream out(HostFsPath(path), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

void WriteFile(const std::string& path, const std::string& text) { WriteFile(path, FromString(text)); }

Bytes FromHex(const std::string& hex) {
    Bytes out;
    int nibble = -1;
    for (char ch : hex) {
        int v;
        if (ch >= '0' && ch <= '9') v = ch - '0';
        else if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
        else continue;
        if (nibble < 0) nibble = v;
        else {
            out.push_back(static_cast<uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

std::string ToHex(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i) s += ' ';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes RandomBytes(std::size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(gen());
    return b;
}

RunResult Stowix(std::vector<std::string> args, const std::string& stdinData, const std::vector<std::string>& env) {
    args.insert(args.begin(), StowixPath());
    return Run(args, stdinData, env);
}

uint32_t ByteSum(const Bytes& b) {
    uint32_t s = 0;
    for (uint8_t x : b) s += x;
    return s;
}

Bytes PlainBytes(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>('a' + i % 7);
    return b;
}

Bytes PeriodicBytes(std::size_t n, std::size_t period, uint32_t seed) {
    const Bytes unit = RandomBytes(period, seed);
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = unit[i % period];
    return b;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

Bytes WithStubMarker(Bytes image) {
    // The ELF header (64 bytes), one program header (56) and the note behind
    // them: sizes 7 and 19, type 1, "stowix\0" padded to 8, the text and
    // its 0 padded to 20.
    const auto put = [&image](std::size_t at, uint64_t v, int size) {
        for (int i = 0; i < size; ++i) image.at(at + static_cast<std::size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
    };
    const std::string note = std::string("\7\0\0\0\x13\0\0\0\1\0\0\0stowix\0\0", 20) +
                             std::string("presetup-tty 1.1.0\0\0", 20);
    constexpr std::size_t kNoteAt = 64 + 56;
    if (image.size() < kNoteAt + note.size()) throw std::runtime_error("WithStubMarker: the image is too short");
    std::fill(image.begin(), image.begin() + kNoteAt, uint8_t{0});
    std::copy_n("\x7f" "ELF\2\1\1", 7, image.begin());
    put(32, 64, 8);  // e_phoff
    put(54, 56, 2);  // e_phentsize
    put(56, 1, 2);   // e_phnum
    put(64, 4, 4);   // PT_NOTE
    put(64 + 8, kNoteAt, 8);
    put(64 + 32, note.size(), 8);
    std::copy(note.begin(), note.end(), image.begin() + kNoteAt);
    return image;
}

Bytes TextLike(std::size_t n, uint32_t seed) {
    static const char* words[] = {"the ", "archive ", "setup ", "stub ", "expands ", "files ", "into ",
                                  "a ", "temporary ", "directory, ", "and ", "starts ", "program. ",
                                  "window ", "progress ", "of ", "huffman ", "codes\n", "data ", "with "};
    std::mt19937 gen(seed);
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        const char* w = words[gen() % 20];
        for (const char* p = w; *p && b.size() < n; ++p) b.push_back(static_cast<uint8_t>(*p));
    }
    return b;
}

#ifndef _WIN32
namespace {
void ReadAll(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) (i == 0 ? out : err).append(buf, static_cast<std::size_t>(n));
            else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}
}  // namespace

RunResult Run(const std::vector<std::string>& argv, const std::string& stdinData, const std::vector<std::string>& env) {
    // Standard input comes from a file so that large inputs need no writer thread.
    char inPath[] = "/tmp/stowix-stdin-XXXXXX";
    int inFd = ::mkstemp(inPath);
    if (inFd < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(inPath);
    if (!stdinData.empty() && ::write(inFd, stdinData.data(), stdinData.size()) != static_cast<ssize_t>(stdinData.size()))
        throw std::runtime_error("cannot stage standard input");
    ::lseek(inFd, 0, SEEK_SET);

    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, inFd, 0);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (const auto& e : env) envStrings.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argp[0], &fa, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(inFd);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    RunResult r;
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        r.ExitStatus = 127;
        r.Stderr = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return r;
    }
    ReadAll(outPipe[0], errPipe[0], r.Stdout, r.Stderr);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    r.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

#endif

std::string BinDir() {
    const char* d = std::getenv("STOWIX_BIN_DIR");
    return d ? d : STOWIX_DEFAULT_BIN_DIR;
}

std::string SourceDir() {
    const char* d = std::getenv("STOWIX_SOURCE_DIR");
    return d ? d : STOWIX_DEFAULT_SOURCE_DIR;
}

std::string StowixPath() { return BinDir() + "/stowix"; }

bool PackableImage(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size <= payload::kMaxImageLength;
}

#ifndef _WIN32
bool HaveSecondUser() {
    if (::getpwnam(kSecondUser) != nullptr) return true;
    (void)Run({"/bin/sh", "-c", std::string("useradd -M -r -s /bin/sh ") + kSecondUser + " 2>/dev/null || true"});
    return ::getpwnam(kSecondUser) != nullptr;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}
#endif

bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (cond()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace testsupport

}  // namespace stowix
