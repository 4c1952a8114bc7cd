// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/payload_licence.h"

#include <exception>

#include "payload/payload_layout.h"
#include "payload/payload_seal.h"
#include "payload/payload_tail.h"
#include "platform/rtl/streams.h"

namespace stowix::payload {

// Yields a licence text only once the seal over the file has been found intact. The stream
// overload first looks for the record in the tail alone, then runs CheckSeal and takes the text
// from the records that check returned, not from the first look. The path overload opens the file
// and delegates to it.
Licence SealedLicence(TStream& file) {
    try {
        const Layout l = ReadLayout(file);
        if (l.Problem != LayoutProblem::None) return {};
        // A look at the records first: most installers carry none, and the
        // seal's check reads the whole file.
        const FoundSeal s = FindSeal(file, l.End);
        // TailLength is bounded before it sizes the string and is narrowed to int32_t below.
        if (s.Version != 2 || s.TailLength == 0 || s.TailLength > kMaxTailLength || s.TailStart() < 0) return {};
        std::string tail(s.TailLength, '\0');
        file.SetPosition(s.TailStart());
        file.ReadBuffer(tail.data(), static_cast<int32_t>(tail.size()));
        const ParsedRecords parsed = ParseRecords(tail);
        if (FindRecord(parsed.Records, kLicenceTag) == nullptr) return {};
        const SealCheck seal = CheckSeal(file);
        if (seal.State != SealState::Intact) return {};
        const TailRecord* r = FindRecord(seal.Records, kLicenceTag);
        // A record without bytes counts as no licence.
        if (r == nullptr || r->Bytes.empty()) return {};
        return {r->Bytes, l.Texts[8].str()};
    } catch (const std::exception&) {
        return {};
    }
}

Licence SealedLicence(const std::string& hostPath) {
    try {
        TFileStream file(hostPath, TFileStream::fmOpenRead);
        return SealedLicence(file);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace stowix::payload
