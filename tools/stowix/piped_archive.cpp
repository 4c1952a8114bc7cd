// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/piped_archive.h"

#include <cerrno>
#include <cstring>

#include "archive/methods.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tools/stowix/archive_input.h"
#include "tools/stowix/tool_files.h"

namespace stowix {

// Sends an archive to dest in one forward pass. The constructor writes the archive header at once,
// with the declared total; an unknown method throws before that. AddFile and AddFolder both go
// through Send, which builds an archive of one entry in the spool and copies everything after its
// header to dest. Finish belongs after the last entry, as only there is the total checked.
PipedArchive::PipedArchive(TStowix& component, TStream& dest, uint8_t archiveMethod, int32_t declaredTotal)
    : component_(component), dest_(dest), archiveMethod_(archiveMethod), declared_(declaredTotal),
      spool_(ScratchFile("the archive's next entry")) {
    TArchiveHeader h;
    const MethodInfo* m = FindMethod(archiveMethod);
    if (!m) throw Exception("Unknown method number " + std::to_string(archiveMethod));
    component_.MakeArchiveHeader(h, ShortString(m->ID), caMulti, declaredTotal);
    const auto bytes = h.Pack();
    dest_.WriteBuffer(bytes.data(), TArchiveHeader::Size);
}

template <class Add>
TWriterEntry PipedArchive::Send(Add add) {
    // Truncating does not move the file position, so it is set back to 0 separately.
    if (!TruncateToNothing(*spool_))
        throw EWriteError(std::string("Cannot reuse a scratch file: ") + std::strerror(errno));
    spool_->SetPosition(0);
    TArchiveWriter writer(component_, *spool_, archiveMethod_);
    // Copied for each entry, so a change to these fields takes effect from the next one.
    writer.LatestFileTime = LatestFileTime;
    writer.DatesInUtc = DatesInUtc;
    // If add throws, nothing is copied to dest and written_ keeps its value; the next Send empties
    // the spool.
    TWriterEntry e = add(writer);
    // The spool holds an archive of this one entry; its header is not sent.
    const int64_t end = spool_->Position();
    spool_->SetPosition(TArchiveHeader::Size);
    dest_.CopyFrom(*spool_, end - TArchiveHeader::Size);
    written_ += e.ExpandedSize;
    return e;
}

TWriterEntry PipedArchive::AddFile(const std::string& hostPath, std::string_view name, uint8_t method) {
    return Send([&](TArchiveWriter& w) { return w.AddFile(hostPath, name, method); });
}

TWriterEntry PipedArchive::AddFolder(const std::string& hostPath, std::string_view name) {
    return Send([&](TArchiveWriter& w) { return w.AddFolder(hostPath, name); });
}

void PipedArchive::Finish() {
    // The header has already been sent and cannot be corrected, so a difference in either
    // direction is an error.
    if (written_ != declared_)
        throw EWriteError("The files held " + std::to_string(written_) + " bytes when they were read, not the " +
                          std::to_string(declared_) + " given in the archive header (did they change?)");
}

}  // namespace stowix
