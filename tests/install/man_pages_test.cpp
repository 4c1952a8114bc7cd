// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The man pages built from their scdoc sources document what the programs
// take: every option a command's --help shows is in that command's section of
// stowix(1), and each option of the stub is in presetup(1).

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <set>

#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// The roff page as plain text: font changes, zero-width marks and escaped
// hyphens undone, so that options read as they are typed.
std::string PlainManPage(const std::string& page) {
    const std::string path = (fs::path(BinDir()).parent_path() / "man" / page).string();
    Bytes roff = ReadFile(path);
    std::string text(roff.begin(), roff.end());
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\&)"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    return text;
}

// The text of one section: from its .SH/.SS line up to the next one.
std::string Section(const std::string& page, const std::string& title) {
    const std::string head = "\n.S";
    for (std::size_t at = page.find(head); at != std::string::npos; at = page.find(head, at + 1)) {
        const std::size_t lineEnd = page.find('\n', at + 1);
        const std::string line = page.substr(at + 3, lineEnd - at - 3);  // "H NAME" or "S name"
        if (line != title) continue;
        const std::size_t next = page.find(head, lineEnd);
        return page.substr(lineEnd, next == std::string::npos ? std::string::npos : next - lineEnd);
    }
    return {};
}

// Options as a --help text spells them: "-x" or "--long" after a blank,
// "[", "," or "(".
std::set<std::string> OptionsIn(const std::string& help) {
    std::set<std::string> found;
    static const std::regex option(R"((?:^|[\s\[,(])(--?[A-Za-z][A-Za-z0-9-]*))");
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) found.insert((*it)[1]);
    return found;
}

bool Mentions(const std::string& text, const std::string& option) {
    const std::regex word("(^|[^A-Za-z0-9-])" + std::regex_replace(option, std::regex("-"), "\\-") +
                          "($|[^A-Za-z0-9-])");
    return std::regex_search(text, word);
}

}  // namespace

TEST(ManPages, StowixPageCoversEveryOptionOfEveryCommand) {
    const std::string page = PlainManPage("stowix.1");
    const std::string common = Section(page, "H COMMON OPTIONS");
    ASSERT_FALSE(common.empty());
    for (const char* command : {"create", "list", "test", "extract", "compress", "expand", "pack", "info"}) {
        SCOPED_TRACE(command);
        const std::string section = Section(page, std::string("S ") + command);
        ASSERT_FALSE(section.empty()) << "no section for " << command;
        RunResult help = RunProgram({StowixPath(), command, "--help"});
        ASSERT_EQ(help.ExitStatus, 0) << help.Stderr;
        for (const auto& option : OptionsIn(help.Stdout))
            EXPECT_TRUE(Mentions(section, option) || Mentions(common, option))
                << option << " of 'stowix " << command << "' is not in stowix(1)";
    }
    RunResult help = RunProgram({StowixPath(), "--help"});
    for (const auto& option : OptionsIn(help.Stdout)) EXPECT_TRUE(Mentions(page, option)) << option;
    for (const char* status : {"0", "1", "2"}) EXPECT_TRUE(Mentions(Section(page, "H EXIT STATUS"), status));
}

// The pages carry the release's date, not the build's: the same sources give
// the same pages on any day.
TEST(ManPages, PagesCarryTheReleaseDate) {
    const std::time_t epoch = STOWIX_TEST_MAN_EPOCH;
    std::tm tm{};
    ASSERT_NE(gmtime_r(&epoch, &tm), nullptr);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
    for (const char* page : {"stowix.1", "presetup.1"}) {
        const std::string text = PlainManPage(page);
        const std::string th = text.substr(text.find(".TH"), text.find('\n', text.find(".TH")) - text.find(".TH"));
        EXPECT_NE(th.find(std::string("\"") + date + "\""), std::string::npos) << page << ": " << th;
    }
}

TEST(ManPages, PresetupPageCoversTheStubsOptions) {
    const std::string options = Section(PlainManPage("presetup.1"), "H OPTIONS");
    ASSERT_FALSE(options.empty());
    for (const char* option :
         {"-h", "--help", "--version", "--yes", "-y", "--list", "--check", "--extract", "--keep", "--tmpdir", "--"})
        EXPECT_TRUE(Mentions(options, option)) << option;
}

}  // namespace stowix
