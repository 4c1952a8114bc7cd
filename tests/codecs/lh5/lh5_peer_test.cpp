// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Method 4 against other LHA tools, run as black boxes: our streams of every
// compression level, wrapped as -lh5- members, must extract byte-exact with
// lhasa and bsdtar, and the -lh5- members that jlha writes must expand
// byte-exact with ours. A missing peer is a failure: scripts/install-deps
// installs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/codecs/lh5/lh5_test_util.h"
#include "tests/support/lha_member.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::PeriodicBytes;

using namespace testsupport;
using namespace lh5test;

namespace {

bool HavePeer(const std::string& name) {
    if (OnPath(name)) return true;
    ADD_FAILURE() << name << " is not installed (scripts/install-deps lh5-peers)";
    return false;
}

struct Sample {
    std::string name;
    Bytes plain;
    bool oneCharCode;   // a block with a single kind of char code: libarchive refuses those
};

std::vector<Sample> Samples() {
    Bytes mixed = TextLike(60000, 31);
    Bytes noise = RandomBytes(30000, 32);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    return {
        {"a.txt", FromString("a"), true},
        {"aa.txt", FromString("aa"), true},
        {"abc.txt", FromString("abc"), false},
        {"ten-a.txt", Bytes(10, 'a'), false},
        {"equal300.bin", Bytes(300, 'x'), false},
        {"slide7936.txt", TextLike(7936, 33), false},
        {"slide16128.txt", TextLike(16128, 34), false},
        {"period8191.bin", PeriodicBytes(4 * 8191 + 9, 8191, 35), false},
        {"random.bin", RandomBytes(70000, 36), false},
        {"mixed.bin", mixed, false},
        {"text.txt", TextLike(1 << 20, 37), false},
    };
}

}  // namespace

TEST(LH5Peers, OurStreamsExtractWithLhasaAndBsdtar) {
    const bool lhasa = HavePeer("lhasa");
    const bool bsdtar = HavePeer("bsdtar");
    ScratchDir dir;
    // Every compression level, the default (6) among them.
    for (int level = LH5MinLevel; level <= LH5MaxLevel; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        for (const Sample& k : Samples()) {
            SCOPED_TRACE(k.name);
            const std::string path = dir / (k.name + ".lzh");
            WriteFile(path, WrapLhaMember("-lh5-", CompressAtLevel(k.plain, level), k.plain, k.name));
            if (lhasa) {
                RunResult r = RunProgram({"lhasa", "-pq", path});
                EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
                EXPECT_TRUE(FromString(r.Stdout) == k.plain) << "lhasa gave " << r.Stdout.size() << " bytes";
            }
            if (bsdtar && !k.oneCharCode) {
                RunResult r = RunProgram({"bsdtar", "-xOf", path});
                EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
                EXPECT_TRUE(FromString(r.Stdout) == k.plain) << "bsdtar gave " << r.Stdout.size() << " bytes";
            }
        }
    }
}

TEST(LH5Peers, JlhaMembersExpandWithOurs) {
    if (!HavePeer("jlha")) return;
    ScratchDir dir;
    std::vector<Sample> samples = Samples();
    std::vector<std::string> paths;
    for (const Sample& k : samples) {
        paths.push_back(dir / k.name);
        WriteFile(paths.back(), k.plain);
    }
    // jlha's "a0", "a1" and "a2" write headers of level 0, 1 and 2.
    for (int level = 0; level <= 2; ++level) {
        SCOPED_TRACE("header level " + std::to_string(level));
        const std::string archive = dir / ("jlha" + std::to_string(level) + ".lzh");
        // Appended piecewise: g++ 12 takes "a" + std::string&& for an overlapping copy (-Wrestrict).
        std::string command = "a";
        command += std::to_string(level);
        command += 'q';
        std::vector<std::string> argv = {"jlha", command, archive};
        argv.insert(argv.end(), paths.begin(), paths.end());
        RunResult r = RunProgram(argv);
        ASSERT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;

        std::vector<LhaMember> members = UnwrapLhaFile(ReadFile(archive));
        ASSERT_EQ(members.size(), samples.size());
        int lh5Members = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const LhaMember& m = members[i];
            const Sample& k = samples[i];
            SCOPED_TRACE(k.name);
            EXPECT_EQ(m.HeaderLevel, level);
            EXPECT_TRUE(m.Name.size() >= k.name.size() && m.Name.ends_with("/" + k.name)) << m.Name;
            EXPECT_EQ(m.OriginalSize, k.plain.size());
            EXPECT_EQ(m.Crc, Crc16(k.plain));
            if (m.Method != "-lh5-") continue;   // jlha stores what it cannot shrink
            ++lh5Members;
            Bytes back = Expand(m.Raw, static_cast<int32_t>(m.OriginalSize));
            EXPECT_TRUE(back == k.plain) << back.size() << " bytes back";
        }
        EXPECT_GE(lh5Members, 6);
    }
}

}  // namespace stowix
