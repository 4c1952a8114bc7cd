#pragma once
// Commands that take an archive take a setup stub too, and then work on the
// archive it carries (blob 1).

#include <memory>
#include <string>

#include "stub/blob_stream.h"

class TStream;

// A view of the archive inside `file` when the file is a setup stub; null
// when it is not one (an archive, or anything else, is then read as it is).
// The file's position is left at its start. A stub whose blob sizes do not
// fit the file raises, naming it.
std::unique_ptr<payload::TBlobStream> ArchiveInStub(TStream& file, const std::string& name);
