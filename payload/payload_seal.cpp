#include "payload/payload_seal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/streams.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace stowix {

namespace payload {

struct SealWriter::State {
    XXH3_state_t Hash;
};

SealWriter::SealWriter() : state_(std::make_unique<State>()) { XXH3_128bits_reset(&state_->Hash); }

SealWriter::~SealWriter() = default;

void SealWriter::Update(const void* data, std::size_t n) { XXH3_128bits_update(&state_->Hash, data, n); }

SealBytes SealWriter::Finish(const TrailerBytes& trailer) {
    Update(trailer.data(), trailer.size());
    XXH128_canonical_t digest;
    XXH128_canonicalFromHash(&digest, XXH3_128bits_digest(&state_->Hash));
    SealBytes seal{};
    std::memcpy(seal.data(), kSealMagic, kSealMagicSize);
    seal[kSealMagicSize] = kSealXxh3_128;
    std::memcpy(seal.data() + kSealMagicSize + 1, digest.digest, kSealDigestSize);
    return seal;
}

std::string HexOf(const uint8_t* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

namespace {
SealCheck Broken(std::string why, std::string digest = {}) {
    return {SealState::Broken, std::move(digest), std::move(why)};
}

// Feeds `count` bytes from the file's position to the writer.
bool Feed(TStream& file, int64_t count, SealWriter& w) {
    std::vector<uint8_t> block(1 << 20);
    while (count > 0) {
        const auto want = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(block.size())));
        const int32_t got = file.Read(block.data(), want);
        if (got <= 0) return false;
        w.Update(block.data(), static_cast<std::size_t>(got));
        count -= got;
    }
    return true;
}
}  // namespace

SealCheck CheckSeal(TStream& file) {
    try {
        const Layout l = ReadLayout(file);
        if (l.Problem != LayoutProblem::None) return Broken(ProblemText(l.Problem));
        const Blobs b = LocateBlobs(l);
        if (!b.Problem.empty()) return Broken(b.Problem);
        if (!b.SealRoom) return {};

        SealBytes seal{};
        TrailerBytes trailer{};
        file.SetPosition(b.End);
        file.ReadBuffer(seal.data(), kSealSize);
        file.ReadBuffer(trailer.data(), kTrailerSize);
        const std::string stored = HexOf(seal.data() + kSealMagicSize + 1, kSealDigestSize);
        if (std::memcmp(seal.data(), kSealMagic, kSealMagicSize) != 0)
            return Broken("the 25 bytes in front of the trailer are not a seal");
        if (seal[kSealMagicSize] != kSealXxh3_128)
            return Broken("the seal's algorithm " + std::to_string(seal[kSealMagicSize]) + " is not known", stored);

        SealWriter w;
        file.SetPosition(0);
        if (!Feed(file, b.End, w)) return Broken("the file could not be read to its end", stored);
        const SealBytes expected = w.Finish(trailer);
        if (!std::equal(expected.begin(), expected.end(), seal.begin()))
            return Broken("the file's bytes do not match the seal's digest", stored);
        return {SealState::Intact, stored, {}};
    } catch (const std::exception& e) {
        return Broken(std::string("the file could not be read: ") + e.what());
    }
}

}  // namespace payload

}  // namespace stowix
