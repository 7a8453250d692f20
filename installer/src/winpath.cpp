#include "winpath.h"

#include <algorithm>
#include <cctype>

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

// Does path begin with prefix (case-insensitive, any separator matching any),
// ending there or at a separator?
bool hasPrefixFold(std::string_view path, std::string_view prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (isSep(prefix[i]) ? !isSep(path[i])
                             : std::toupper(static_cast<unsigned char>(prefix[i])) !=
                                   std::toupper(static_cast<unsigned char>(path[i])))
            return false;
    }
    return path.size() == prefix.size() || isSep(path[prefix.size()]);
}

// End of "\\host\share" style prefixes: the second separator after start.
std::size_t uncLength(std::string_view path, std::size_t start)
{
    int count = 0;
    for (std::size_t i = start; i < path.size(); ++i)
        if (isSep(path[i]) && ++count == 2)
            return i;
    return path.size();
}

std::size_t volumeLength(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':')
        return 2;
    if (path.empty() || !isSep(path[0]))
        return 0;
    if (hasPrefixFold(path, "\\\\.\\UNC"))
        return uncLength(path, 8);
    if (hasPrefixFold(path, "\\\\.") || hasPrefixFold(path, "\\\\?") || hasPrefixFold(path, "\\??")) {
        // Device paths: the component after the prefix belongs to the volume.
        if (path.size() == 3)
            return 3;
        const auto* sep = std::find_if(path.begin() + 4, path.end(), isSep);
        return static_cast<std::size_t>(sep - path.begin());
    }
    if (path.size() >= 2 && isSep(path[1]))
        return uncLength(path, 2);
    return 0;
}

std::string toBackslashes(std::string s)
{
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

} // namespace

std::string cleanPath(std::string_view original)
{
    std::size_t volLen = volumeLength(original);
    std::string_view path = original.substr(volLen);
    if (path.empty()) {
        if (volLen > 1 && isSep(original[0]) && isSep(original[1]))
            return toBackslashes(std::string(original));
        return std::string(original) + ".";
    }
    bool rooted = isSep(path[0]);
    std::string out;
    std::size_t r = 0, dotdot = 0;
    if (rooted) {
        out += '\\';
        r = dotdot = 1;
    }
    const std::size_t n = path.size();
    while (r < n) {
        if (isSep(path[r]) || (path[r] == '.' && (r + 1 == n || isSep(path[r + 1])))) {
            // A separator, or a "." element: dropped.
            ++r;
        } else if (path[r] == '.' && path[r + 1] == '.' && (r + 2 == n || isSep(path[r + 2]))) {
            r += 2;
            if (out.size() > dotdot) {
                // Back to the separator before the last element, dropping it too.
                std::size_t w = out.size() - 1;
                while (w > dotdot && !isSep(out[w]))
                    --w;
                out.resize(w);
            } else if (!rooted) {
                if (!out.empty())
                    out += '\\';
                out += "..";
                dotdot = out.size();
            }
        } else {
            if (out.size() != (rooted ? 1u : 0u))
                out += '\\';
            for (; r < n && !isSep(path[r]); ++r)
                out += path[r];
        }
    }
    if (out.empty())
        out = ".";
    if (volLen == 0) {
        // Keep "a/../c:x" from turning into the drive path "c:x", and
        // "\a\..\??\x" from turning into an NT object path.
        for (char c : out) {
            if (isSep(c))
                break;
            if (c == ':') {
                out.insert(0, ".\\");
                break;
            }
        }
        if (out.size() >= 3 && isSep(out[0]) && out[1] == '?' && out[2] == '?')
            out.insert(0, "\\.");
    }
    return toBackslashes(std::string(original.substr(0, volLen)) + out);
}

std::string joinPath(std::initializer_list<std::string_view> elements)
{
    std::string joined;
    for (std::string_view e : elements) {
        // The first non-empty element is taken as it is; "C:" + "f" stays
        // relative to the drive's current directory.
        if (!joined.empty() && isSep(joined.back())) {
            while (!e.empty() && isSep(e.front()))
                e.remove_prefix(1);
            if (joined.size() == 1 && e.substr(0, 2) == "??" && (e.size() == 2 || isSep(e[2])))
                joined += ".\\";
        } else if (!joined.empty() && joined.back() != ':') {
            joined += '\\';
        }
        joined += e;
    }
    return joined.empty() ? std::string() : cleanPath(joined);
}

bool isAbsPath(std::string_view path)
{
    std::size_t volLen = volumeLength(path);
    if (volLen == 0)
        return false;
    if (isSep(path[0]) && isSep(path[1]))
        return true;
    return path.size() > volLen && isSep(path[volLen]);
}

bool hasExtension(std::string_view name)
{
    std::size_t i = name.find_last_of(":\\/.");
    return i != std::string_view::npos && name[i] == '.';
}
