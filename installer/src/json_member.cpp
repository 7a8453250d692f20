#include "json_member.h"

namespace {

// The text still to read. Tokens may have white space before them; take()
// skips it, eat() reads inside a token, where none is allowed.
struct Cursor {
    const char* at;
    const char* end;

    bool eat(char c)
    {
        if (at == end || *at != c)
            return false;
        ++at;
        return true;
    }
    bool take(char c)
    {
        while (at != end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
            ++at;
        return eat(c);
    }
    bool digits()
    {
        const char* start = at;
        while (at != end && *at >= '0' && *at <= '9')
            ++at;
        return at != start;
    }
    bool word(std::string_view w)
    {
        if (std::string_view(at, end - at).substr(0, w.size()) != w)
            return false;
        at += w.size();
        return true;
    }
    // Four hexadecimal digits of a \u escape.
    bool hex4(unsigned& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i, ++at) {
            const char c = at == end ? 'x' : *at;
            const unsigned digit = c >= '0' && c <= '9'                     ? c - '0'
                                   : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                            : 16;
            if (digit > 15)
                return false;
            value = value * 16 + digit;
        }
        return true;
    }

    // A string (its opening quote already taken); the decoded text goes to
    // `out` when given.
    bool string(std::string* out)
    {
        static constexpr std::string_view escapes = "\"\\/bfnrt", meanings = "\"\\/\b\f\n\r\t";
        while (at != end) {
            unsigned c = static_cast<unsigned char>(*at++);
            if (c == '"')
                return true;
            if (c < 0x20) // control characters must be escaped
                return false;
            if (c == '\\') {
                if (at == end)
                    return false;
                const char e = *at++;
                const std::size_t k = escapes.find(e);
                if (k != std::string_view::npos) {
                    c = static_cast<unsigned char>(meanings[k]);
                } else if (e != 'u' || !hex4(c)) {
                    return false;
                } else if (c >= 0xD800 && c < 0xDC00 && word("\\u")) {
                    // A high surrogate and an escaped low one are one character;
                    // anything else after it is read on its own.
                    const char* back = at - 2;
                    unsigned low = 0;
                    if (!hex4(low))
                        return false;
                    if (low >= 0xDC00 && low < 0xE000)
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    else
                        at = back;
                }
                if (out && c >= 0x80) {
                    const int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
                    *out += static_cast<char>(((0xF0E0C0 >> (8 * (extra - 1))) & 0xFF) | (c >> (6 * extra)));
                    for (int i = extra - 1; i >= 0; --i)
                        *out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
                    continue;
                }
            }
            if (out)
                *out += static_cast<char>(c);
        }
        return false;
    }

    // A number, true, false or null. Numbers are checked, never converted:
    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    bool scalar()
    {
        if (word("true") || word("false") || word("null"))
            return true;
        eat('-');
        if (!eat('0') && !(at != end && *at != '0' && digits()))
            return false;
        if (eat('.') && !digits())
            return false;
        if (eat('e') || eat('E')) {
            if (!eat('+'))
                eat('-');
            return digits();
        }
        return true;
    }
};

} // namespace

std::optional<std::string> stringMember(std::string_view document, std::string_view name)
{
    Cursor json{document.data(), document.data() + document.size()};
    if (!json.take('{'))
        return std::nullopt;
    // The closing brackets of the open containers, innermost last, in place
    // of recursion.
    std::string open = "}";
    std::optional<std::string> found;
    bool opened = true; // right after an opening bracket, where it may close
    for (;;) {
        if (!opened || !json.take(open.back())) {
            // An element: in an object a name, a colon and a value.
            std::string key;
            if (open.back() == '}' &&
                (!json.take('"') || !json.string(open.size() == 1 ? &key : nullptr) || !json.take(':')))
                return std::nullopt;
            const bool ours = open.size() == 1 && key == name;
            if (ours)
                found.reset(); // the last one counts, string or not
            opened = true;
            if (json.take('{'))
                open += '}';
            else if (json.take('['))
                open += ']';
            else if (json.take('"')) {
                std::string value;
                if (!json.string(ours ? &value : nullptr))
                    return std::nullopt;
                if (ours)
                    found = value;
                opened = false;
            } else if (!json.scalar())
                return std::nullopt;
            else
                opened = false;
            if (opened)
                continue;
        } else {
            open.pop_back();
        }
        // After a value: close what ends here, then a comma or the end.
        opened = false;
        while (!open.empty() && json.take(open.back()))
            open.pop_back();
        if (open.empty())
            break;
        if (!json.take(','))
            return std::nullopt;
    }
    json.take(' ');
    return json.at == json.end ? found : std::nullopt;
}
