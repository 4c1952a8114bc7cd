// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/payload_seal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace stowix {

namespace payload {

// Computes a seal's digest over a file and decides whether the seal in front of the trailer holds.
// CheckSeal drives it: it reads the layout, has FindSeal look for a seal, and hands both to Fault,
// which compares the seal's fields with the file before it hashes anything. Fault feeds a
// SealDigest, whose State carries the hash and a running offset, so bytes must arrive in file
// order from offset 0. The first mismatch becomes the text in Why, and an exception on the way
// ends as Broken.
struct SealDigest::State {
    XXH3_state_t Hash;
    int64_t At = 0;
    // [start, end) ranges read as zeros.
    std::vector<std::pair<int64_t, int64_t>> Zeroed;
    // Scratch for Update, so that the caller's const buffer is never written to; it stays a member
    // so its allocation can be reused from call to call.
    std::vector<uint8_t> Copy;
};

// Only offsets are taken from the fields, so the pointer need not outlive the constructor. With
// null, or fields that are no PE, no range is added and the bytes are hashed as they are.
SealDigest::SealDigest(const PeFields* zeroed) : state_(std::make_unique<State>()) {
    XXH3_128bits_reset(&state_->Hash);
    if (zeroed && zeroed->IsPe) {
        state_->Zeroed.emplace_back(zeroed->CheckSumAt, zeroed->CheckSumAt + kPeCheckSumSize);
        if (zeroed->HasSecurityEntry())
            state_->Zeroed.emplace_back(zeroed->SecurityEntryAt, zeroed->SecurityEntryAt + kPeSecurityEntrySize);
    }
}

SealDigest::~SealDigest() = default;

void SealDigest::Update(const void* data, std::size_t n) {
    State& s = *state_;
    const int64_t from = s.At, to = s.At + static_cast<int64_t>(n);
    s.At = to;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    bool copied = false;
    for (const auto& [zs, ze] : s.Zeroed) {
        // Clips the range to this piece, as a field may straddle two calls. For a field at [216,
        // 220) and a piece covering [0, 218), bytes 216 and 217 are zeroed now; the next piece
        // starts at 218 and has its first two bytes zeroed.
        const int64_t a = std::max(zs, from), b = std::min(ze, to);
        if (a >= b) continue;
        // Copies at most once per call, so that a second range in the same piece does not bring
        // back the bytes the first one zeroed.
        if (!copied) {
            s.Copy.assign(bytes, bytes + n);
            copied = true;
        }
        std::fill(s.Copy.begin() + (a - from), s.Copy.begin() + (b - from), uint8_t{0});
    }
    XXH3_128bits_update(&s.Hash, copied ? s.Copy.data() : bytes, n);
}

SealDigestBytes SealDigest::Finish() {
    XXH128_canonical_t digest;
    // The canonical form has a fixed byte order, so the result can be compared with the stored
    // digest byte for byte on every host.
    XXH128_canonicalFromHash(&digest, XXH3_128bits_digest(&state_->Hash));
    SealDigestBytes out{};
    std::memcpy(out.data(), digest.digest, kSealDigestSize);
    return out;
}

std::string HexOf(const uint8_t* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first: 0x3A gives "3a".
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

namespace {
// Feeds the file's bytes [0, count) to the digest.
bool Feed(TStream& file, int64_t count, SealDigest& d) {
    std::vector<uint8_t> block(1 << 20);
    file.SetPosition(0);
    while (count > 0) {
        const auto want = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(block.size())));
        // A short read is no failure: only the bytes obtained are hashed and counted, and the loop
        // asks for the rest. Zero or less before count is used up means the file ended early.
        const int32_t got = file.Read(block.data(), want);
        if (got <= 0) return false;
        d.Update(block.data(), static_cast<std::size_t>(got));
        count -= got;
    }
    return true;
}

// What does not hold in a present seal; empty when it all does. Records
// are filled in on the way.
std::string Fault(TStream& file, const Layout& l, const FoundSeal& s, std::vector<TailRecord>& records) {
    const Blobs b = LocateBlobs(l);
    if (!b.Problem.empty()) return b.Problem;
    if (s.Algorithm != kSealXxh3_128) return "the seal's algorithm " + std::to_string(s.Algorithm) + " is not known";
    PeFields pe;
    if (s.Version == 2) {
        if ((s.Flags & ~kSealFlagPeFields) != 0) return "the seal has unknown flags " + std::to_string(s.Flags);
        if ((s.Flags & kSealFlagPeFields) != 0) {
            pe = ReadPeFields(file);
            if (!pe.HasSecurityEntry())
                return "the seal reads PE fields as zeros, but the file is no PE with a security directory";
        }
        if (s.Reserved != 0) return "the seal's byte 11 is " + std::to_string(s.Reserved) + ", not 0";
    }
    const int64_t tailStart = s.TailStart();
    // Blob 2 and the tail must meet exactly, with neither gap nor overlap. A version 2 seal at 964
    // with a tail length of 24 needs blob 2 to end at 940.
    if (b.End != tailStart)
        return "blob 2 ends at " + std::to_string(b.End) + ", but the seal's tail begins at " +
               std::to_string(tailStart);
    if (s.Version == 2) {
        // Checked before the string is allocated, because the length comes from the file; the
        // limit also keeps the cast to int32_t below in range.
        if (s.TailLength > kMaxTailLength) return "the seal's tail of " + std::to_string(s.TailLength) + " bytes is too long";
        std::string tail(s.TailLength, '\0');
        file.SetPosition(tailStart);
        if (!tail.empty()) file.ReadBuffer(tail.data(), static_cast<int32_t>(tail.size()));
        ParsedRecords parsed = ParseRecords(tail);
        if (!parsed.Problem.empty()) return parsed.Problem;
        records = std::move(parsed.Records);
    }

    SealDigest d(s.Version == 2 && (s.Flags & kSealFlagPeFields) != 0 ? &pe : nullptr);
    // Version 2 also hashes the seal's own first 16 bytes, so its flags and tail length are
    // covered. With the seal at 964 and the logical end at 1000, [0, 980) is fed, the digest at
    // [980, 996) is left out, and the trailer at [996, 1000) follows.
    if (!Feed(file, s.Version == 2 ? s.At + kSealV2DigestAt : s.At, d)) return "the file could not be read to its end";
    uint8_t trailer[kTrailerSize];
    file.SetPosition(l.End - kTrailerSize);
    file.ReadBuffer(trailer, kTrailerSize);
    d.Update(trailer, kTrailerSize);
    if (d.Finish() != s.Digest) return "the file's bytes do not match the seal's digest";
    return {};
}
}  // namespace

SealCheck CheckSeal(TStream& file) {
    SealCheck c;
    try {
        const Layout l = ReadLayout(file);
        c.Signed = l.Signed;
        // A layout problem is Broken even though no seal has been looked for yet; Absent is left
        // for a file whose layout reads well.
        if (l.Problem != LayoutProblem::None) {
            c.State = SealState::Broken;
            c.Why = ProblemText(l.Problem);
            return c;
        }
        const FoundSeal s = FindSeal(file, l.End);
        if (s.Version == 0) return c;
        c.Version = s.Version;
        c.Digest = HexOf(s.Digest.data(), s.Digest.size());
        c.Why = Fault(file, l, s, c.Records);
        c.State = c.Why.empty() ? SealState::Intact : SealState::Broken;
        // Fault fills in the records before it compares the digest, so a mismatch would otherwise
        // leave unverified records in the result.
        if (c.State == SealState::Broken) c.Records.clear();
    } catch (const std::exception& e) {
        c.State = SealState::Broken;
        c.Records.clear();
        c.Why = std::string("the file could not be read: ") + e.what();
    }
    return c;
}

}  // namespace payload

}  // namespace stowix
