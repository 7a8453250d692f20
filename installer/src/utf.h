// Conversion between the program's UTF-8 texts and Windows' UTF-16.
//
// Windows texts may hold unpaired surrogates. They are carried through UTF-8
// as their three-byte encoding (0xED 0xA0..0xBF 0x80..0xBF), so a path read
// from the system converts back to the same UTF-16 units.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Rules:
// - valid UTF-8 sequences become their UTF-16 code units;
// - a three-byte encoding of a lone surrogate becomes that code unit;
// - every other byte that does not begin a valid sequence becomes U+FFFD;
// - a text holding NUL cannot be passed as a C string: nullopt.
std::optional<std::wstring> toUtf16(std::string_view text);

// Inverse of toUtf16; lone surrogates are kept as their three-byte encoding.
std::string toUtf8(std::wstring_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);
