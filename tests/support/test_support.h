// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Helpers for the tests: scratch directories, whole-file I/O, running a
// program with given input and capturing what it prints, hex and byte
// vectors.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace stowix {

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

Bytes ReadFile(const std::string& path);
// The file's bytes as text, or "" when nothing stands at the path.
std::string ReadTextIfPresent(const std::string& path);
void WriteFile(const std::string& path, const Bytes& data);
void WriteFile(const std::string& path, const std::string& text);

// "41 94 05" or "419405" -> bytes; bytes -> "41 94 05".
Bytes FromHex(const std::string& hex);
std::string ToHex(const Bytes& b);
Bytes FromString(const std::string& s);

// Deterministic pseudo-random bytes, and text-like bytes.
Bytes RandomBytes(std::size_t n, uint32_t seed);
Bytes TextLike(std::size_t n, uint32_t seed);

// A stub image of 1.1.0 or later for pack's tests: `image` with its first
// 120 bytes replaced by a 64-bit ELF header whose one note segment holds the
// stub's version marker ("presetup-tty 1.1.0"), so that pack gives it the
// version 2 seal. The image must be at least that long.
Bytes WithStubMarker(Bytes image);

// The bytes' sum, wrapping as the archive's checksums do.
uint32_t ByteSum(const Bytes& b);
// n bytes that the run-length coder leaves alone ("abcdefgabc...").
Bytes PlainBytes(std::size_t n);
// n bytes that repeat one random unit of `period` bytes.
Bytes PeriodicBytes(std::size_t n, std::size_t period, uint32_t seed);

// The lines of a text without their line ends (none after a last "\n").
std::vector<std::string> Lines(const std::string& text);
// Whether text holds part.
bool Has(const std::string& text, const std::string& part);
// Whether anything stands at the path (a link counts by what it names).
bool Exists(const std::string& path);

// The second user the attack tests act as; made (useradd) when missing.
// Other test runs may make it at the same moment. POSIX only.
constexpr char kSecondUser[] = "stowixprobe";
bool HaveSecondUser();

struct RunResult {
    int ExitStatus = -1;     // the exit code, or 128 + signal
    std::string Stdout;
    std::string Stderr;
};

// Runs argv[0] (a path) with the rest as arguments and stdinData as its
// standard input, without a shell. env entries "K=V" are added.
// (Inside a test body call it as RunProgram: gtest's Test::Run hides Run.)
RunResult Run(const std::vector<std::string>& argv, const std::string& stdinData = "",
              const std::vector<std::string>& env = {});
inline RunResult RunProgram(const std::vector<std::string>& argv, const std::string& stdinData = "",
                            const std::vector<std::string>& env = {}) {
    return Run(argv, stdinData, env);
}

// stowix (StowixPath) with these arguments.
RunResult Stowix(std::vector<std::string> args, const std::string& stdinData = "",
                 const std::vector<std::string>& env = {});

// The build's bin directory (where stowix and the stub are), from the
// environment the test runner sets.
std::string BinDir();
std::string SourceDir();
std::string StowixPath();
// Whether an image of that file's size can carry a payload (the layout's
// largest image length); a sanitizer build's stubs cannot.
bool PackableImage(const std::string& path);
// Whether the build's program of that name (in BinDir) can.
inline bool Packable(const std::string& program) { return PackableImage(BinDir() + "/" + program); }

// True when a program can be found on PATH.
bool OnPath(const std::string& program);

// Asks cond every few milliseconds until it holds (true) or the timeout has
// passed (false): tests wait on what they need, never for a fixed time.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace testsupport

}  // namespace stowix
