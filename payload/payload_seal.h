// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The seal's check: whether the seal in front of a stub's trailer (its
// layouts are in payload_tail.h) holds. The stub checks it before anything
// from the payload is expanded or run; only a seal that is present and does
// not hold stops a run, and a stub without one still runs.
//
// A present seal holds only when everything fits: its version and
// algorithm are known; its flags have no unknown bit, and bit 0 only on a
// PE with at least five data directories; byte 11 is 0; blob 2 ends where
// the tail begins (the seal's offset less the tail length for version 2,
// the seal's offset for version 1); the records fill the tail up to the
// padding, each tag once; and the digest matches.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "payload/payload_layout.h"
#include "payload/payload_tail.h"
#include "payload/pe_image.h"

namespace stowix {

class TStream;

namespace payload {

// A tail longer than this is not taken as one (it would be held in memory
// to read its records); the writer keeps within it too.
constexpr int64_t kMaxTailLength = 16 << 20;

enum class SealState {
    Absent,  // no seal in front of the trailer
    Intact,  // a seal that holds
    Broken,  // a seal that does not hold, or a file without a payload
};

struct SealCheck {
    SealState State = SealState::Absent;
    int Version = 0;      // 1 or 2 when a seal is present
    std::string Digest;   // the stored digest in hex; empty when absent
    std::string Why;      // for Broken: what does not hold, in words
    std::vector<TailRecord> Records;  // of a seal that holds
    Signature Signed;     // a certificate table behind the payload
};

// Reads the seal of a whole stub held in `file`. Never raises for a damaged
// or short file: State says what was found. A file whose trailer or texts
// do not fit it is Broken.
SealCheck CheckSeal(TStream& file);

using SealDigestBytes = std::array<uint8_t, kSealDigestSize>;

// The seal's digest of bytes fed in file order from offset 0. With PE
// fields given, the CheckSum field and the security directory entry are
// read as zeros.
class SealDigest {
public:
    explicit SealDigest(const PeFields* zeroed = nullptr);
    ~SealDigest();
    SealDigest(const SealDigest&) = delete;
    SealDigest& operator=(const SealDigest&) = delete;

    void Update(const void* data, std::size_t n);
    SealDigestBytes Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::string HexOf(const uint8_t* bytes, std::size_t n);

}  // namespace payload

}  // namespace stowix
