// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// An archive written front to back, for a destination that cannot seek (a
// pipe, standard output).
//
// The archive writer fills in each entry header and the archive header by
// seeking back. Here the archive header goes out first with a total that is
// known before anything is coded (the sum of the files' sizes), and each
// entry is assembled by the writer in a scratch file, then copied out whole,
// header first. A file that fails while it is read is dropped from the
// scratch file, so nothing of it reaches the pipe; a total that does not
// match what was declared fails Finish, and readers then see the archive as
// cut short.

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_writer.h"
#include "platform/rtl/streams.h"

namespace stowix {

class PipedArchive {
public:
    PipedArchive(TStowix& component, TStream& dest, uint8_t archiveMethod, int32_t declaredTotal);

    TWriterEntry AddFile(const std::string& hostPath, std::string_view name, uint8_t method);
    TWriterEntry AddFolder(const std::string& hostPath, std::string_view name);
    void Finish();

    // As the writer's: later modification times are stored as this one,
    // and dates are taken in universal time.
    std::optional<std::time_t> LatestFileTime;
    bool DatesInUtc = false;

private:
    // One entry assembled by add in a writer over the spool, then sent.
    template <class Add>
    TWriterEntry Send(Add add);

    TStowix& component_;
    TStream& dest_;
    uint8_t archiveMethod_;
    int32_t declared_;
    int64_t written_ = 0;
    std::unique_ptr<TFileStream> spool_;
};

}  // namespace stowix
