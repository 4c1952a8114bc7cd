#pragma once
// Stub files for the payload tests: the fixture's files with a seal added as
// `stowix pack` writes it.

#include "payload/payload_seal.h"
#include "tests/stub/stub_fixture.h"

namespace stowix {

namespace stubtest {

// The file with a seal inserted in front of its trailer.
inline Bytes Sealed(const Bytes& file) {
    payload::SealWriter w;
    const auto body = static_cast<long>(file.size()) - payload::kTrailerSize;
    w.Update(file.data(), static_cast<std::size_t>(body));
    payload::TrailerBytes trailer{};
    std::copy(file.end() - payload::kTrailerSize, file.end(), trailer.begin());
    const payload::SealBytes seal = w.Finish(trailer);
    Bytes out(file.begin(), file.begin() + body);
    out.insert(out.end(), seal.begin(), seal.end());
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

}  // namespace stubtest

}  // namespace stowix
