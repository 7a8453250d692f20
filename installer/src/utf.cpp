/*
 * Converts between UTF-8 and UTF-16 one sequence at a time. decodeRune is the strict core: toUtf16
 * and isValidUtf8 advance by the length it returns, and 0 tells them that no valid sequence starts
 * there. toUtf16 then gives an encoded surrogate a second chance, which isValidUtf8 does not, so
 * text from toUtf8 can convert back yet fail validation.
 */
#include "utf.h"

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at the start of s and its code point,
// or 0 when s does not begin with one. Surrogates (0xED 0xA0..) are invalid.
std::size_t decodeRune(std::string_view s, char32_t& rune)
{
    // Reads without a bounds check: s must not be empty, and later bytes may be read only after
    // the size test below.
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    if (c < 0x80) {
        rune = c;
        return 1;
    }
    std::size_t size;
    // Bounds for the second byte, narrowed for four lead bytes: 0xE0 and 0xF0 raise lo to shut out
    // overlong forms, 0xED lowers hi to shut out surrogates, and 0xF4 lowers it to stop at
    // U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        size = 2;
        rune = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        size = 3;
        rune = c & 0x0F;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        size = 4;
        rune = c & 0x07;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < size || b(1) < lo || b(1) > hi)
        return 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (!isContinuation(b(i)))
            return 0;
        rune = (rune << 6) | (b(i) & 0x3F);
    }
    return size;
}

bool isEncodedSurrogate(std::string_view s)
{
    return s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xED && static_cast<unsigned char>(s[1]) >= 0xA0 &&
           static_cast<unsigned char>(s[1]) <= 0xBF && isContinuation(static_cast<unsigned char>(s[2]));
}

void appendUtf8(std::string& out, char32_t r)
{
    if (r < 0x80) {
        out += static_cast<char>(r);
    } else if (r < 0x800) {
        out += static_cast<char>(0xC0 | (r >> 6));
        out += static_cast<char>(0x80 | (r & 0x3F));
    } else if (r < 0x10000) {
        out += static_cast<char>(0xE0 | (r >> 12));
        out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (r & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (r >> 18));
        out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (r & 0x3F));
    }
}

} // namespace

std::optional<std::wstring> toUtf16(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::wstring out;
    // Enough for any input: no byte yields more than one unit, and a four-byte sequence yields
    // two.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::string_view rest = text.substr(i);
        char32_t r;
        if (std::size_t n = decodeRune(rest, r)) {
            if (r >= 0x10000) {
                // U+1F389 leaves 0xF389 here; its upper bits 0x3C give 0xD83C and its low ten bits
                // 0x389 give 0xDF89.
                r -= 0x10000;
                out += static_cast<wchar_t>(0xD800 + (r >> 10));
                out += static_cast<wchar_t>(0xDC00 + (r & 0x3FF));
            } else {
                out += static_cast<wchar_t>(r);
            }
            i += n;
        } else if (isEncodedSurrogate(rest)) {
            // 0xED 0xA0 0x80 gives 0xD000 | 0x800 | 0, which is 0xD800. The masks also discard the
            // sign extension of a negative char.
            out += static_cast<wchar_t>(0xD000 | ((rest[1] & 0x3F) << 6) | (rest[2] & 0x3F));
            i += 3;
        } else {
            out += L'\uFFFD';
            // Only one byte is skipped, so a valid sequence starting at the very next byte is
            // still found.
            i += 1;
        }
    }
    return out;
}

std::string toUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = static_cast<char16_t>(text[i]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size()) {
            char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                // The low half has been used up with the high one; without this step it would be
                // written again as a lone surrogate.
                ++i;
                continue;
            }
        }
        appendUtf8(out, u); // lone surrogates included, as their 3-byte form
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    char32_t rune;
    while (!text.empty()) {
        const std::size_t n = decodeRune(text, rune);
        if (n == 0)
            return false;
        text.remove_prefix(n);
    }
    return true;
}
