/*
 * Finds the product.json that belongs to a launcher and takes the application name from it. Fixed
 * places around the launcher come first; only when none holds such a file are the sibling commit
 * folders compared by time. The search settles on one file before reading it, so an unreadable
 * choice gives nullopt and no later place is tried.
 */
#include "product.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "json_member.h"
#include "winpath.h"

namespace {

bool isFile(Platform& platform, const std::string& path)
{
    const std::optional<bool> directory = platform.isDirectory(path);
    // A missing entry counts the same as a folder: not a file.
    return directory && !*directory;
}

bool isCommitFolderName(std::string_view name)
{
    return name.size() == 10 && std::ranges::all_of(name, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::optional<std::string> applicationName(Platform& platform, const std::string& productJson)
{
    const FileRead file = platform.readFile(productJson, productJsonLimit);
    if (file.error)
        return std::nullopt;
    // This view points into file.bytes, so file has to stay alive until the name is extracted.
    std::string_view document = file.bytes;
    if (document.starts_with("\xEF\xBB\xBF"))
        document.remove_prefix(3);
    return stringMember(document, "applicationName");
}

} // namespace

std::optional<std::string> installationName(Platform& platform, const std::string& launcher)
{
    const std::string dir = joinPath({launcher, ".."});
    const std::string parent = joinPath({dir, ".."});
    const std::string_view app = R"(resources\app\product.json)";
    for (const auto& [base, file] : {std::pair{&dir, app}, {&parent, app}, {&parent, "product.json"}})
        if (const std::string path = joinPath({*base, file}); isFile(platform, path))
            return applicationName(platform, path);

    // The most recently modified commit folder that has one; on a tie the
    // name decides, so that the answer never depends on the listing's order.
    std::string newest;
    std::uint64_t newestTime = 0;
    for (const std::string& folder : platform.subfolders(parent)) {
        const std::string path = joinPath({parent, folder, app});
        // The time is that of the commit folder itself, not of the product.json inside it.
        const std::optional<std::uint64_t> time = platform.modifiedTime(joinPath({parent, folder}));
        // The test for an empty newest lets the first candidate in even when its time is 0.
        if (isCommitFolderName(folder) && time && isFile(platform, path) &&
            (newest.empty() || *time > newestTime || (*time == newestTime && path < newest))) {
            newest = path;
            newestTime = *time;
        }
    }
    if (!newest.empty())
        return applicationName(platform, newest);
    return std::nullopt;
}
