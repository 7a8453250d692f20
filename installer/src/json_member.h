// Reading one member of a JSON document that another program wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of the string member `name` of `document`, which must be one
// whole JSON object (RFC 8259, strictly: no comments, no trailing commas, no
// byte-order mark, nothing but white space after it); nullopt when it is not,
// or when that member is missing or not a string.
// - a name that occurs twice keeps its last value, as the editors' own
//   JSON.parse does;
// - escapes are decoded, \u escapes to UTF-8 (a lone surrogate to its
//   three-byte form, as utf.h carries it); other bytes are kept as they are;
// - nesting is followed without recursion, so no depth of brackets can
//   exhaust the stack, and every byte is looked at a bounded number of times.
std::optional<std::string> stringMember(std::string_view document, std::string_view name);
