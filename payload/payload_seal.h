#pragma once
// The seal: a digest of every byte of a stub but the seal itself (its layout
// is in payload_layout.h), written by `stowix pack` between the data file
// and the trailer, where a reader that follows the texts' blob sizes never
// looks. The stub checks it before anything from the payload is expanded or
// run; a stub without one still runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "payload/payload_layout.h"

namespace stowix {

class TStream;

namespace payload {

enum class SealState {
    Absent,  // no seal in front of the trailer
    Intact,  // a seal whose digest matches every byte in front of it
    Broken,  // a seal that does not match, or a file cut short
};

struct SealCheck {
    SealState State = SealState::Absent;
    std::string Digest;  // the stored digest in hex; empty when absent
    std::string Why;     // for Broken: what does not hold, in words
};

// Reads the seal of a whole stub held in `file`. Never raises for a damaged
// or short file: State says what was found. A file whose trailer, texts or
// blob sizes do not fit it is Broken; so is one whose seal has an unknown
// algorithm.
SealCheck CheckSeal(TStream& file);

using SealBytes = std::array<uint8_t, kSealSize>;
using TrailerBytes = std::array<uint8_t, kTrailerSize>;

// Makes a seal from the bytes that go in front of it, fed in order.
class SealWriter {
public:
    SealWriter();
    ~SealWriter();
    SealWriter(const SealWriter&) = delete;
    SealWriter& operator=(const SealWriter&) = delete;

    void Update(const void* data, std::size_t n);
    // The seal for what was fed and the trailer that will follow it.
    SealBytes Finish(const TrailerBytes& trailer);

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::string HexOf(const uint8_t* bytes, std::size_t n);

}  // namespace payload

}  // namespace stowix
