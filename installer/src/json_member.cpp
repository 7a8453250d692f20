#include "json_member.h"

#include <utility>

namespace {

// A cursor over the document; each method consumes what it recognises and
// answers false (leaving the reader failed) when the text breaks the grammar.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ == text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[at_]; }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }

    bool take(char c)
    {
        if (atEnd() || peek() != c)
            return false;
        ++at_;
        return true;
    }

    // A string; its decoded text goes to `out` when given.
    bool string(std::string* out)
    {
        if (!take('"'))
            return false;
        while (!atEnd()) {
            const unsigned char c = text_[at_++];
            if (c == '"')
                return true;
            if (c < 0x20) // control characters must be escaped
                return false;
            if (c != '\\') {
                if (out)
                    *out += static_cast<char>(c);
                continue;
            }
            if (!escape(out))
                return false;
        }
        return false;
    }

    // Any value, containers included, skipped. Open containers are kept on
    // a stack of their closing brackets rather than by recursion.
    bool skipValue()
    {
        std::string open; // closing brackets of the open containers
        for (;;) {
            skipSpace();
            bool complete = true; // a scalar or an empty container was read
            if (take('{')) {
                skipSpace();
                complete = take('}');
                if (!complete) {
                    open.push_back('}');
                    if (!memberName(nullptr))
                        return false;
                }
            } else if (take('[')) {
                skipSpace();
                complete = take(']');
                if (!complete)
                    open.push_back(']');
            } else if (!scalar()) {
                return false;
            }
            if (!complete)
                continue;
            // After a value: close containers, or go on to the next element.
            for (;;) {
                if (open.empty())
                    return true;
                skipSpace();
                if (take(open.back())) {
                    open.pop_back();
                    continue;
                }
                if (!take(','))
                    return false;
                if (open.back() == '}' && !memberName(nullptr))
                    return false;
                break;
            }
        }
    }

    // `"name" :` with the white space around it.
    bool memberName(std::string* name)
    {
        skipSpace();
        if (!string(name))
            return false;
        skipSpace();
        return take(':');
    }

  private:
    bool scalar()
    {
        const char c = peek();
        if (c == '"')
            return string(nullptr);
        if (c == '-' || (c >= '0' && c <= '9'))
            return number();
        return word("true") || word("false") || word("null");
    }

    bool word(std::string_view w)
    {
        if (text_.substr(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }

    bool digits()
    {
        const std::size_t start = at_;
        while (!atEnd() && peek() >= '0' && peek() <= '9')
            ++at_;
        return at_ > start;
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?; checked, never
    // converted, since no number is ever needed.
    bool number()
    {
        take('-');
        if (!take('0') && !(peek() >= '1' && peek() <= '9' && digits()))
            return false;
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            return digits();
        }
        return true;
    }

    bool hex4(unsigned& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<unsigned>(digit);
            ++at_;
        }
        return true;
    }

    // After a backslash.
    bool escape(std::string* out)
    {
        if (atEnd())
            return false;
        const char c = text_[at_++];
        static constexpr std::string_view plain = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
        if (const std::size_t k = plain.find(c); c != '\0' && k != std::string_view::npos) {
            if (out)
                *out += meaning[k];
            return true;
        }
        unsigned unit = 0;
        if (c != 'u' || !hex4(unit))
            return false;
        // A high surrogate followed by an escaped low one is one character.
        if (unit >= 0xD800 && unit < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            const std::size_t back = at_;
            at_ += 2;
            unsigned low = 0;
            if (!hex4(low))
                return false;
            if (low >= 0xDC00 && low < 0xE000)
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            else
                at_ = back; // read again as an escape of its own
        }
        if (out)
            appendUtf8(*out, unit);
        return true;
    }

    static void appendUtf8(std::string& out, unsigned cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<std::string> stringMember(std::string_view document, std::string_view name)
{
    Reader reader(document);
    reader.skipSpace();
    if (!reader.take('{'))
        return std::nullopt;
    std::optional<std::string> found;
    reader.skipSpace();
    if (!reader.take('}')) {
        for (;;) {
            std::string key;
            if (!reader.memberName(&key))
                return std::nullopt;
            reader.skipSpace();
            if (key != name) {
                if (!reader.skipValue())
                    return std::nullopt;
            } else if (reader.peek() == '"') {
                std::string value;
                if (!reader.string(&value))
                    return std::nullopt;
                found = std::move(value);
            } else {
                if (!reader.skipValue())
                    return std::nullopt;
                found.reset(); // the last one counts, and it is no string
            }
            reader.skipSpace();
            if (reader.take('}'))
                break;
            if (!reader.take(','))
                return std::nullopt;
        }
    }
    reader.skipSpace();
    if (!reader.atEnd())
        return std::nullopt;
    return found;
}
