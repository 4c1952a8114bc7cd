// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The licence a stub carries: the LICE record of its payload's tail
// (payload_tail.h), UTF-8 as `stowix pack --license` stored it.

#include <string>

namespace stowix {

class TStream;

namespace payload {

struct Licence {
    std::string Text;   // UTF-8, as stored; empty when there is none
    std::string Title;  // text 8 of the payload (Windows-1252), the dialog's title
};

// The licence of a whole stub held in `file`, taken only from a tail whose
// seal holds: an unchecked text is never shown (and a run of a file whose
// seal does not hold stops at its check anyway). The whole file is hashed
// only when its tail holds a licence record. Never raises: a damaged or
// unreadable file has no licence.
Licence SealedLicence(TStream& file);
Licence SealedLicence(const std::string& hostPath);

}  // namespace payload

}  // namespace stowix
