#include "listing.h"

#include <algorithm>
#include <cctype>

bool listsExtension(std::string_view listing, std::string_view extension)
{
    auto sameLetter = [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); };
    while (!listing.empty()) {
        const std::size_t end = std::min(listing.find('\n'), listing.size());
        std::string_view line = listing.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (std::ranges::equal(line, extension, sameLetter))
            return true;
        listing.remove_prefix(std::min(end + 1, listing.size()));
    }
    return false;
}
