#pragma once
// The seal: a digest of every byte of a stub in front of it, written by
// `stowix pack` between the data file and the trailer, where a reader that
// follows the texts' blob sizes never looks. The stub checks it before
// anything from the payload is expanded or run; a stub without one still runs.

#include <string>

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
};

// Reads the seal of a whole stub held in `file`. Never raises for a damaged
// or short file: State says what was found.
SealCheck CheckSeal(TStream& file);

}  // namespace payload
