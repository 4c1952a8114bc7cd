// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/pe_manifest.h"

#include <algorithm>

#include "payload/pe_resources.h"

namespace stowix {

namespace payload {
namespace {

// Finds the requested level by scanning the manifest text directly, without an XML parser, and can
// overwrite it inside the image. ReadExecutionLevel() locates the manifest resource, has
// FindLevel() measure the value and the blanks behind it, and turns the result into image offsets.
// WriteExecutionLevel() relies on those offsets and makes all its checks before it changes a byte.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the level attribute of requestedExecutionLevel lies in the manifest
// text: the value's start, its end (the closing quote) and where the next
// attribute or the element's end begins.
struct LevelSpan {
    // Offsets into the text. For level="asInvoker" with three blanks behind it and Value at 100,
    // Quote is 109 and Next is 113.
    std::size_t Value, Quote, Next;
};

std::optional<LevelSpan> FindLevel(std::string_view xml) {
    constexpr std::string_view kElement = "requestedExecutionLevel";
    // A closing tag has '/' in front of the name and is passed over. The first opening tag
    // decides: if it gives no readable level, later ones are not tried.
    for (std::size_t at = xml.find(kElement); at != std::string_view::npos; at = xml.find(kElement, at + 1)) {
        // The element's name, with or without a namespace prefix.
        if (at == 0 || (xml[at - 1] != '<' && xml[at - 1] != ':')) continue;
        const std::size_t end = xml.find('>', at);
        if (end == std::string_view::npos) return std::nullopt;
        // Cut at the end only, so indexes into element are also indexes into xml.
        const std::string_view element = xml.substr(0, end);
        // Each pass consumes one whole attribute and leaves i right behind its closing quote,
        // where only a blank lets the scan go on.
        for (std::size_t i = at + kElement.size(); i < element.size();) {
            // An attribute: blanks, a name, blanks, '=', blanks, a quoted value.
            if (!IsBlank(element[i])) return std::nullopt;
            while (i < element.size() && IsBlank(element[i])) ++i;
            const std::size_t name = i;
            while (i < element.size() && !IsBlank(element[i]) && element[i] != '=' && element[i] != '/') ++i;
            const std::string_view attribute = element.substr(name, i - name);
            if (attribute.empty()) return std::nullopt;  // the element's end, "/"
            while (i < element.size() && IsBlank(element[i])) ++i;
            if (i >= element.size() || element[i] != '=') return std::nullopt;
            ++i;
            while (i < element.size() && IsBlank(element[i])) ++i;
            if (i >= element.size() || (element[i] != '"' && element[i] != '\'')) return std::nullopt;
            const char quote = element[i];
            const std::size_t value = i + 1;
            const std::size_t close = element.find(quote, value);
            if (close == std::string_view::npos) return std::nullopt;
            i = close + 1;
            if (attribute == "level") {
                std::size_t next = i;
                while (next < element.size() && IsBlank(element[next])) ++next;
                return LevelSpan{value, close, next};
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ExecutionLevel> ReadExecutionLevel(std::string_view image) {
    const auto manifest = FindPeResource(image, kPeResourceManifest);
    if (!manifest) return std::nullopt;
    const std::string_view xml = image.substr(manifest->At, manifest->Size);
    const auto span = FindLevel(xml);
    if (!span) return std::nullopt;
    // Room is counted from the value's first byte: asInvoker, its quote and 15 blanks give 9 + 1 +
    // 15 = 25.
    return ExecutionLevel{std::string(xml.substr(span->Value, span->Quote - span->Value)), manifest->At + span->Value,
                          span->Next - span->Value};
}

// Any other level, such as highestAvailable, is shown without an explanation.
std::string LevelLine(const ExecutionLevel& level) {
    std::string line = "level:       " + level.Level;
    if (level.Level == kLevelAsInvoker)
        line += " (runs as its caller; asks for an administrator only when the setup program needs one)";
    else if (level.Level == kLevelRequireAdministrator)
        line += " (Windows asks for an administrator before it starts: pack --elevate)";
    return line;
}

bool WriteExecutionLevel(std::vector<uint8_t>& image, std::string_view level) {
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    const auto current = ReadExecutionLevel(bytes);
    if (!current) return false;
    const auto at = static_cast<std::size_t>(current->ValueAt);
    // Taken before the value is overwritten: the new closing quote must match the opening one,
    // which stays.
    const char quote = bytes[at + current->Level.size()];
    // An attribute behind the level keeps one blank in front of it.
    const std::size_t next = at + static_cast<std::size_t>(current->Room);
    const bool attributeFollows = next < bytes.size() && bytes[next] != '/' && bytes[next] != '>';
    // requireAdministrator needs 20 + 1 bytes, or 22 when an attribute follows, so a Room of 11 is
    // refused.
    if (level.size() + 1 + (attributeFollows ? 1 : 0) > current->Room) return false;
    // These characters could end the value early or break the markup around it.
    if (level.find_first_of("\"'<>&") != std::string_view::npos) return false;
    std::copy(level.begin(), level.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    image[at + level.size()] = static_cast<uint8_t>(quote);
    // This also wipes the rest of a longer old value: asInvoker over requireAdministrator leaves
    // 10 old characters and the old quote to blank out.
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(at + level.size() + 1),
              image.begin() + static_cast<std::ptrdiff_t>(next), uint8_t{' '});
    return true;
}

}  // namespace payload

}  // namespace stowix
