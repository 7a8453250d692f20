/*
 * Tests the conversions between UTF-8 and UTF-16 and the strict check for UTF-8. The two
 * conversions carry a lone surrogate as a three-byte sequence, so such a text survives the way
 * there and back, while isValidUtf8 refuses that sequence.
 */
#include <gtest/gtest.h>

#include "utf.h"

namespace {

// Each byte that cannot be decoded gives a U+FFFD of its own, so E4 B8 yields two. ED A0 80 is
// complete and yields the single unit D800.
TEST(ToUtf16, ConvertsAndReplaces)
{
    const struct {
        const char* name;
        std::string in;
        std::wstring want;
    } cases[] = {
        {"ASCII", "C:\\Temp", L"C:\\Temp"},
        {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\x89", L"\u00e9\u4e2d\xD83C\xDF89"},
        {"lone high surrogate", "a\xED\xA0\x80z", std::wstring(L"a\xD800z")},
        {"lone low surrogate", "\xED\xBF\xBF", std::wstring(L"\xDFFF")},
        {"stray continuation byte", "a\x80z", L"a\uFFFDz"},
        {"each bad byte on its own", "\xFF\xFE", L"\uFFFD\uFFFD"},
        {"truncated sequence", "\xE4\xB8", L"\uFFFD\uFFFD"},
        {"overlong encoding", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"surrogate sequence cut short", "\xED\xA0", L"\uFFFD\uFFFD"},
        {"empty", "", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toUtf16(c.in), c.want) << c.name;
}

// The length of 3 keeps the NUL and the b, which the literal alone would lose.
TEST(ToUtf16, RefusesNul) { EXPECT_EQ(toUtf16(std::string("a\0b", 3)), std::nullopt); }

TEST(IsValidUtf8, AcceptsOnlyStrictUtf8)
{
    const struct {
        const char* name;
        std::string text;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII with NUL", std::string("a\0b", 3), true},
        {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\x89", true},
        {"OEM 437 e-acute", "caf\x82", false},
        {"Windows-1252 e-acute", "caf\xE9", false},
        {"truncated at the end", "\xE4\xB8", false},
        {"overlong", "\xC0\xAF", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.name;
}

TEST(ToUtf8, KeepsLoneSurrogatesForTheWayBack)
{
    // The y keeps the surrogates apart; D800 directly before DC00 would form a pair.
    const std::wstring texts[] = {L"C:\\Users\\Zo\u00eb", std::wstring(L"x\xD800y\xDC00"), L"\xD83C\xDF89 party"};
    for (const std::wstring& text : texts)
        EXPECT_EQ(toUtf16(toUtf8(text)), text);
    // The pair becomes one four-byte sequence, not two of three bytes.
    EXPECT_EQ(toUtf8(L"\xD83C\xDF89"), "\xF0\x9F\x8E\x89");
    EXPECT_EQ(toUtf8(std::wstring(L"\xD800")), "\xED\xA0\x80");
}

} // namespace
