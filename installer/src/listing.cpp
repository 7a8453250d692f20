/*
 * Answers two questions about an extension listing: whether one exact line is in it, and which
 * lines mention an identifier. Both walk the text through forEachLine, which passes views into the
 * caller's text without copying.
 */
#include "listing.h"

#include <algorithm>
#include <cctype>

namespace {

// Taking unsigned char matters: tolower is undefined for negative char values, which UTF-8 bytes
// can be.
bool sameLetter(unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }

bool continuesIdentifier(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; }

bool names(std::string_view line, std::string_view id)
{
    // Adding on the left avoids unsigned wrap-around when id is longer than the line. A badly
    // bounded match does not end the scan, as a later one may fit.
    for (std::size_t at = 0; at + id.size() <= line.size(); ++at) {
        const bool boundedBefore = at == 0 || !continuesIdentifier(line[at - 1]);
        const std::size_t end = at + id.size();
        const bool boundedAfter = end == line.size() || !continuesIdentifier(line[end]);
        if (boundedBefore && boundedAfter && std::ranges::equal(line.substr(at, id.size()), id, sameLetter))
            return true;
    }
    return false;
}

// Calls `visit` with each line, its LF and a CR before that removed.
template <typename Visit> void forEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        visit(line);
        // The min covers a last line without LF: for "a\r\nb" the second round has end 1 and
        // removes 1, not 2.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

} // namespace

bool listsExtension(std::string_view listing, std::string_view extension)
{
    bool listed = false;
    forEachLine(listing,
                [&](std::string_view line) { listed = listed || std::ranges::equal(line, extension, sameLetter); });
    return listed;
}

std::string linesNaming(std::string_view listing, std::string_view id)
{
    std::string lines;
    forEachLine(listing, [&](std::string_view line) {
        if (names(line, id))
            lines.append(line).append("\n");
    });
    return lines;
}
