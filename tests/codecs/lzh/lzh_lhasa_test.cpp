// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Our LZH streams are the bit stream of the LHA format's -lh1- method: an
// LHA tool extracts them byte-exact once they are wrapped as a member.

#include <gtest/gtest.h>

#include "tests/support/lha_member.h"
#include "tests/support/test_support.h"

namespace stowix {

using namespace testsupport;

namespace {
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes Runs(std::size_t n) {
    Bytes b;
    for (std::size_t i = 0; b.size() < n; ++i) b.insert(b.end(), 1 + (i * 7) % 200, static_cast<uint8_t>(i));
    b.resize(n);
    return b;
}
}  // namespace

TEST(LzhLhasa, LhasaExtractsOurStreamsAsLh1Members) {
    ASSERT_TRUE(OnPath("lhasa")) << "lhasa is missing: run scripts/install-deps (list lzh-peers)";
    struct Case { const char* what; Bytes plain; };
    const Case cases[] = {
        {"empty", {}},
        {"one byte", FromString("a")},
        {"sixty spaces", Bytes(60, ' ')},
        {"long runs", Runs(200000)},
        {"text, past several rebuilds of the model", TextLike(1500000, 31)},
        {"random", RandomBytes(50000, 32)},
        {"period 4096", [] { Bytes u = RandomBytes(4096, 33), b; for (int i = 0; i < 5; ++i) b.insert(b.end(), u.begin(), u.end()); return b; }()},
    };
    ScratchDir dir;
    for (const Case& k : cases) {
        RunResult c = RunProgram({StowixPath(), "compress", "-m", "lzh", "--no-limit"}, AsString(k.plain));
        ASSERT_EQ(c.ExitStatus, 0) << k.what << ": " << c.Stderr;
        WriteFile(dir / "member.lzh", WrapLhaMember("-lh1-", FromString(c.Stdout), k.plain));

        RunResult p = RunProgram({"lhasa", "pq", dir / "member.lzh"});
        EXPECT_EQ(p.ExitStatus, 0) << k.what << ": " << p.Stderr;
        EXPECT_TRUE(p.Stdout == AsString(k.plain)) << k.what << ": " << p.Stdout.size() << " bytes printed";
        // The test command also checks the member's CRC-16.
        RunResult t = RunProgram({"lhasa", "tq", dir / "member.lzh"});
        EXPECT_EQ(t.ExitStatus, 0) << k.what << ": " << t.Stdout << t.Stderr;
    }
}

}  // namespace stowix
