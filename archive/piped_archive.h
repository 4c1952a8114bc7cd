// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// PipedArchive: an archive written front to back, for a destination that
// cannot seek (a pipe, standard output).
//
// The archive writer fills in each entry header and the archive header by
// seeking back. Here the archive header goes out first with a total that is
// known before anything is coded (the sum of the files' sizes), and each
// entry is assembled by the writer in a scratch file, then copied out whole,
// header first; the caller gives the scratch stream and the way to empty
// it between entries. A file that fails while it is read is dropped from the
// scratch file, so nothing of it reaches the pipe; a total that does not
// match what was declared fails Finish, and readers then see the archive as
// cut short.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "archive/archive_writer.h"
#include "platform/rtl/streams.h"

namespace stowix {

class PipedArchive : public ArchiveFileWriter {
public:
    // Writes the archive header at once. emptySpool raises when it cannot.
    PipedArchive(TStowix& component, TStream& dest, uint8_t archiveMethod, int32_t declaredTotal, TStream& spool,
                 std::function<void()> emptySpool);

    TWriterEntry AddFile(const std::string& hostPath, std::string_view name, uint8_t method) override;
    TWriterEntry AddFolder(const std::string& hostPath, std::string_view name) override;
    void Finish() override;

private:
    // One entry assembled by add in a writer over the spool, then sent.
    template <class Add>
    TWriterEntry Send(Add add);

    TStowix& component_;
    TStream& dest_;
    uint8_t archiveMethod_;
    int32_t declared_;
    int64_t written_ = 0;
    TStream& spool_;
    std::function<void()> emptySpool_;
};

}  // namespace stowix
