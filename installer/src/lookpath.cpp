/*
 * Resolves a command name to a file by walking PATH with the PATHEXT extensions. One remembered
 * hit, from the current directory or a relative PATH entry, runs through the whole walk: it is
 * never returned, but later hits must be the same file. An absolute hit then goes to the optional
 * filter, which may send the walk onward.
 */
#include "lookpath.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "winpath.h"

namespace {

// PATH pieces: split at ";" outside double quotes, quotes removed.
std::vector<std::string> splitPathList(const std::string& path)
{
    std::vector<std::string> pieces;
    if (path.empty())
        return pieces;
    std::string piece;
    bool quoted = false;
    for (char c : path) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            pieces.push_back(std::exchange(piece, {}));
        else
            piece += c;
    }
    // The last piece has no ";" behind it. An unclosed quote makes the rest of the list one piece:
    // a;"b;c gives "a" and "b;c".
    pieces.push_back(piece);
    return pieces;
}

bool isFile(Platform& platform, const std::string& path)
{
    // An empty answer, as opposed to false, means there is nothing usable at the path, so it is no
    // file either.
    std::optional<bool> dir = platform.isDirectory(path);
    return dir && !*dir;
}

std::optional<std::string> findExecutable(Platform& platform, const std::string& file,
                                          const std::vector<std::string>& exts)
{
    if (exts.empty())
        return isFile(platform, file) ? std::optional(file) : std::nullopt;
    // A name with an extension can still match with a second one appended: "code.cmd" is tried as
    // it is, then as "code.cmd.com" and so on.
    if (hasExtension(file) && isFile(platform, file))
        return file;
    for (const std::string& ext : exts)
        if (isFile(platform, file + ext))
            return file + ext;
    return std::nullopt;
}

} // namespace

std::vector<std::string> pathExtensions(const std::optional<std::string>& pathext)
{
    if (!pathext || pathext->empty())
        return {".com", ".exe", ".bat", ".cmd"};
    std::vector<std::string> exts;
    std::string lower = *pathext;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t start = 0;
    // With <= a final empty piece is still visited, and the loop ends because start then becomes
    // size + 1. ".COM;;EXE" gives ".com" and ".exe".
    while (start <= lower.size()) {
        std::size_t end = std::min(lower.find(';', start), lower.size());
        std::string piece = lower.substr(start, end - start);
        if (!piece.empty())
            exts.push_back(piece.front() == '.' ? piece : "." + piece);
        start = end + 1;
    }
    return exts;
}

std::optional<std::string> lookPath(Platform& platform, std::string_view name, HitFilter* filter)
{
    const std::vector<std::string> exts = pathExtensions(platform.lookupEnv("PATHEXT"));
    std::optional<std::string> refused;

    // Just the variable's presence counts; its value is not looked at.
    if (!platform.lookupEnv("NoDefaultCurrentDirectoryInExePath"))
        refused = findExecutable(platform, joinPath({".", name}), exts);

    for (const std::string& dir : splitPathList(platform.lookupEnv("PATH").value_or(""))) {
        if (dir.empty())
            continue;
        std::optional<std::string> hit = findExecutable(platform, joinPath({dir, name}), exts);
        if (!hit)
            continue;
        // This runs before the filter, so a differing file ends the search even if the filter
        // would have passed it over.
        if (refused) {
            std::optional<FileIdentity> a = platform.fileIdentity(*refused);
            std::optional<FileIdentity> b = platform.fileIdentity(*hit);
            if (!a || !b || *a != *b)
                return std::nullopt;
        }
        if (isAbsPath(*hit)) {
            if (!filter || filter->accept(*hit))
                return hit;
            continue;
        }
        // The first remembered hit stays. A further relative hit that gets here has already proved
        // to be the same file.
        if (!refused)
            refused = hit;
    }
    return std::nullopt;
}
