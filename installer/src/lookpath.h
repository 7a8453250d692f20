// Executable search along PATH with PATHEXT, as the Windows shell does it,
// minus the implicit current directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

// Decides whether an absolute hit of the search is its answer.
class HitFilter {
  public:
    virtual bool accept(const std::string& hit) = 0;

  protected:
    ~HitFilter() = default;
};

// PATHEXT, lower-cased and split at ";", empty pieces dropped, "." put in
// front where missing. Unset or empty: .com .exe .bat .cmd. Only ";"s: none.
std::vector<std::string> pathExtensions(const std::optional<std::string>& pathext);

// Finds `name`; nullopt when the search fails.
// - In each directory the joined (and cleaned) path is tried bare when there
//   is no extension list or the name has an extension, then with each listed
//   extension appended; a try hits when the entry exists and is no directory.
// - Unless NoDefaultCurrentDirectoryInExePath exists, the current directory
//   is tried first; its hit is refused, since running a program planted in
//   the current folder is a known attack, and remembered.
// - PATH is split at ";" outside double quotes, quotes removed, empty pieces
//   skipped. A hit that is not absolute is refused and remembered likewise.
// - A later hit is compared with a remembered one by file identity: a
//   different file (or an unreadable identity) fails the search, the same
//   file is judged on its own.
// - The first absolute hit that gets through, and that `filter` (when given)
//   accepts, is the answer, spelled as tried. One that `filter` turns down is
//   passed over and the walk goes on, so that a launcher of the same name
//   later on PATH is not hidden behind it.
std::optional<std::string> lookPath(Platform& platform, std::string_view name, HitFilter* filter = nullptr);
