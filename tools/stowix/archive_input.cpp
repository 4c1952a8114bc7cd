#include "tools/stowix/archive_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "tools/stowix/shown_text.h"

std::unique_ptr<TFileStream> ScratchFile(const std::string& purpose) {
    const char* env = std::getenv("TMPDIR");
    const std::string dir = env && *env ? env : "/tmp";
    std::string templ = dir + "/stowix-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError("cannot make a scratch file for " + purpose + " in \"" + Shown(dir) + "\": " + std::strerror(errno));
    ::unlink(buf.data());
    return std::make_unique<TFileStream>(fd, true, purpose);
}

InputFile OpenInputFile(const std::string& path, const char* role) {
    InputFile in;
    if (path == "-") {
        in.Shown = "standard input";
        // A file given as standard input ("< a.stx") is read in place.
        struct stat st {};
        if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
            const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
            if (fd >= 0) {
                in.Stream = std::make_unique<TFileStream>(fd, true, "standard input");
                return in;
            }
        }
        in.Stream = ScratchFile("standard input");
        TFileStream stdinStream(STDIN_FILENO, false, "standard input");
        std::vector<uint8_t> block(1 << 16);
        for (;;) {
            const int32_t n = stdinStream.Read(block.data(), static_cast<int32_t>(block.size()));
            if (n <= 0) break;
            in.Stream->WriteBuffer(block.data(), n);
        }
        in.Stream->SetPosition(0);
        return in;
    }
    in.Shown = Shown(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. It is cleared again for the reads of a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw EFOpenError("cannot open " + std::string(role) + " \"" + in.Shown + "\": " + std::strerror(errno));
    auto stream = std::make_unique<TFileStream>(fd, true, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw EFOpenError("cannot open " + std::string(role) + " \"" + in.Shown + "\": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw EFOpenError(in.Shown + ": not a regular file (" +
                          (S_ISDIR(st.st_mode)    ? "a folder"
                           : S_ISFIFO(st.st_mode) ? "a pipe; give \"-\" and feed it to standard input"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "a device") +
                          ")");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    in.Stream = std::move(stream);
    return in;
}
