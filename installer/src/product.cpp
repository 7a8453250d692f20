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
    std::optional<Subfolder> newest;
    for (const Subfolder& folder : platform.subfolders(parent))
        if (isCommitFolderName(folder.name) &&
            (!newest || folder.modified > newest->modified ||
             (folder.modified == newest->modified && folder.name < newest->name)) &&
            isFile(platform, joinPath({parent, folder.name, app})))
            newest = folder;
    if (newest)
        return applicationName(platform, joinPath({parent, newest->name, app}));
    return std::nullopt;
}
