/*
 * Turns a list of environment entries into one double-NUL-terminated UTF-16 block, dropping
 * overridden duplicates by walking the list from its end.
 */
#include "envblock.h"

#include <algorithm>
#include <cctype>
#include <ranges>

#include "utf.h"

namespace {

std::string upperName(const std::string& entry)
{
    // The search starts at index 1 so that "=C:=C:\x" yields the name "=C:". Without a later "=",
    // find gives npos and the whole entry becomes the name.
    std::size_t eq = entry.find('=', 1);
    std::string name = entry.substr(0, eq);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

} // namespace

std::wstring environmentBlock(const std::vector<std::string>& entries, const std::string& systemRoot)
{
    std::vector<std::string> kept, seen;
    // Going backwards, the first sighting of a name is its last entry: "Path=a", "X=1", "PATH=b"
    // keeps "PATH=b", then "X=1", and the reversal below restores their order.
    for (const std::string& entry : std::views::reverse(entries)) {
        std::string name = upperName(entry);
        if (entry.empty() || std::find(seen.begin(), seen.end(), name) != seen.end())
            continue;
        seen.push_back(std::move(name));
        kept.push_back(entry);
    }
    std::reverse(kept.begin(), kept.end());
    if (std::find(seen.begin(), seen.end(), "SYSTEMROOT") == seen.end())
        kept.push_back("SYSTEMROOT=" + systemRoot);

    std::wstring block;
    for (const std::string& entry : kept) {
        // An entry that cannot be converted is left out whole, together with its terminator.
        if (auto wide = toUtf16(entry)) {
            block += *wide;
            block += L'\0';
        }
    }
    block += L'\0';
    return block;
}
