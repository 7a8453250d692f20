// Windows path texts: join, clean, absoluteness. Both `\` and `/` separate.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Shortest equivalent path by lexical processing, with `\` separators:
// - runs of separators become one;
// - "." elements are dropped;
// - ".." removes the element before it; at a root it is dropped;
// - the volume ("C:", "\\host\share", "\\?\C:") is kept as written;
// - an empty result becomes ".";
// - a relative result that would read as a drive ("a/../c:") gets ".\" in front.
std::string cleanPath(std::string_view original);

// Joins the non-empty elements with `\` and cleans the result:
// - a separator already ending the text swallows the next element's leading ones,
//   so plain elements never form a UNC path;
// - after a bare drive ("C:") no separator is added (`C:f` stays drive-relative);
// - all elements empty gives "".
std::string joinPath(std::initializer_list<std::string_view> elements);

// Absolute: begins with two separators, or a drive, ":" and a separator.
bool isAbsPath(std::string_view path);

// The name has an extension when a "." follows its last ":", `\` or "/".
bool hasExtension(std::string_view name);
