/*
 * Pins down which JSON texts stringMember reads and which it answers with nullopt. One table pairs
 * documents with the value expected from them, and a second lists malformed texts that must yield
 * nothing. Two more tests go beyond single cases: one nests values to great depth, the other cuts
 * and alters a valid document. The tests share no state, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <random>

#include "json_member.h"

namespace {

using std::nullopt;
using std::optional;
using std::string;

// A nullopt in the last field is a different expectation from an empty string, which stands for a
// member that is present with the value "".
struct Case {
    const char* name;
    string document;
    optional<string> want; // applicationName, or nullopt for unreadable
};

// A later duplicate replaces the earlier one even when it is no string: "cursor" followed by 1
// gives nullopt, so a reader that stops at the first match fails here. Names are compared after
// their escapes are decoded, but letter case counts.
TEST(StringMember, ReadsTheTopLevelMember)
{
    const Case cases[] = {
        {"plain", R"({"applicationName":"cursor"})", "cursor"},
        {"white space everywhere", " \t\r\n{ \"applicationName\" :\n\"code\" , \"x\" : 1 }\r\n", "code"},
        {"among other members of every kind",
         R"({"a":[1,-2.5e+3,{"b":null}],"applicationName":"windsurf","c":{"d":[true,false,""]},"e":0})", "windsurf"},
        {"a nested one does not count", R"({"x":{"applicationName":"cursor"},"applicationName":"code"})", "code"},
        {"only nested", R"({"x":{"applicationName":"cursor"}})", nullopt},
        {"escaped name", R"({"application\u004eame":"codium"})", "codium"},
        {"escapes in the value", R"({"applicationName":"a\"\\\/\b\f\n\r\tz"})", "a\"\\/\b\f\n\r\tz"},
        {"\\u escapes to UTF-8", R"({"applicationName":"\u00e9\u20ac\ud83d\ude00"})",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a lone surrogate keeps its three bytes", R"({"applicationName":"\ud800x"})", "\xED\xA0\x80x"},
        {"raw UTF-8 is kept", "{\"applicationName\":\"\xC3\xA9\"}", "\xC3\xA9"},
        {"the last of two counts", R"({"applicationName":"cursor","applicationName":"code"})", "code"},
        {"the last of two is no string", R"({"applicationName":"cursor","applicationName":1})", nullopt},
        {"empty value", R"({"applicationName":""})", ""},
        {"missing", R"({"nameShort":"Code"})", nullopt},
        {"empty object", "{}", nullopt},
        {"not a string: number", R"({"applicationName":1})", nullopt},
        {"not a string: null", R"({"applicationName":null})", nullopt},
        {"not a string: object", R"({"applicationName":{"x":"code"}})", nullopt},
        {"name differs in case", R"({"ApplicationName":"code"})", nullopt},
        {"numbers of every form",
         R"({"n":[0,-0,1.5,-1.5e10,2E-3,1e+2,123456789012345678901234567890],"applicationName":"x"})", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringMember(c.document, "applicationName"), c.want) << c.name;
}

// Documents that are not one whole JSON object, each otherwise holding the
// member: all unreadable.
TEST(StringMember, RefusesWhatIsNotOneWholeObject)
{
    // Kept without braces so that a row can put its defect before, after or beside the member.
    // Finding a readable member must not end the check of the remaining text.
    const string good = R"("applicationName":"code")";
    // The NUL after the object is added with an explicit length, because a plain literal would end
    // at the NUL and leave a valid document.
    const std::pair<const char*, string> cases[] = {
        {"empty", ""},
        {"white space only", " \n"},
        {"an array", "[{" + good + "}]"},
        {"a string", "\"code\""},
        {"a number", "1"},
        {"a literal", "true"},
        {"two objects", "{" + good + "}{}"},
        {"text after it", "{" + good + "} x"},
        {"NUL after it", "{" + good + "}" + string(1, '\0')},
        {"unclosed", "{" + good},
        {"unclosed nested", "{" + good + ",\"a\":[1,{\"b\":2}"},
        {"bracket mismatch", "{" + good + ",\"a\":[1}]"},
        {"trailing comma", "{" + good + ",}"},
        {"trailing comma in an array", "{" + good + ",\"a\":[1,]}"},
        {"leading comma", "{," + good + "}"},
        {"double comma", "{" + good + ",,\"a\":1}"},
        {"missing comma", "{" + good + " \"a\":1}"},
        {"missing colon", R"({"applicationName" "code"})"},
        {"missing value", R"({"applicationName":})"},
        {"unquoted name", R"({applicationName:"code"})"},
        {"single quotes", R"({'applicationName':'code'})"},
        {"line comment", "{// c\n" + good + "}"},
        {"block comment", "{/* c */" + good + "}"},
        {"byte-order mark", "\xEF\xBB\xBF{" + good + "}"},
        {"raw control character in a string", "{\"applicationName\":\"co\nde\"}"},
        {"raw tab in a string", "{\"applicationName\":\"co\tde\"}"},
        {"NUL in a string", string("{\"applicationName\":\"co\0de\"}", 26)},
        {"unknown escape", R"({"applicationName":"\x41"})"},
        {"short \\u escape", R"({"applicationName":"\u41"})"},
        {"\\u with a non-hex digit", R"({"applicationName":"\u00g1"})"},
        {"escape at the end", "{\"applicationName\":\"\\"},
        {"broken low surrogate escape", R"({"applicationName":"\ud800\u12"})"},
        {"unterminated string", R"({"applicationName":"code)"},
        {"leading zero", "{" + good + ",\"n\":01}"},
        {"plus sign", "{" + good + ",\"n\":+1}"},
        {"bare minus", "{" + good + ",\"n\":-}"},
        {"dot without digits", "{" + good + ",\"n\":1.}"},
        {"leading dot", "{" + good + ",\"n\":.5}"},
        {"exponent without digits", "{" + good + ",\"n\":1e}"},
        {"exponent sign only", "{" + good + ",\"n\":1e+}"},
        {"hex number", "{" + good + ",\"n\":0x10}"},
        {"NaN", "{" + good + ",\"n\":NaN}"},
        {"Infinity", "{" + good + ",\"n\":Infinity}"},
        {"capitalised literal", "{" + good + ",\"n\":True}"},
        {"cut literal", "{" + good + ",\"n\":nul}"},
        {"literal with more letters", "{" + good + ",\"n\":nullx}"},
        {"value without a name in an object", "{" + good + ",\"a\":{1}}"},
        {"colon in an array", "{" + good + ",\"a\":[\"b\":1]}"},
        {"nested unclosed string", "{" + good + ",\"a\":[\"b]}"},
        {"form feed as white space", "{\f" + good + "}"},
        {"non-breaking space as white space", "{\xC2\xA0" + good + "}"},
    };
    for (const auto& [name, document] : cases)
        EXPECT_EQ(stringMember(document, "applicationName"), nullopt) << name;
}

// Depth is followed without recursion: a million open brackets, within the
// size a product.json may have, neither crash nor take long.
TEST(StringMember, DeepNestingIsReadWithoutRecursion)
{
    // As many closing brackets follow, which makes about a million bytes. A reader that used one
    // call per level could run out of stack here.
    const std::size_t depth = 500000;
    const string deep = R"({"applicationName":"code","a":)" + string(depth, '[') + string(depth, ']') + "}";
    EXPECT_EQ(stringMember(deep, "applicationName"), "code");
    // The same with objects: 500000 / 8 = 62500 levels, each opened by five bytes, around an
    // innermost 1. The number of closing braces must match the loop count, or the document would
    // be refused.
    const string objects = R"({"applicationName":"code","a":)" + [&] {
        string s;
        for (std::size_t i = 0; i < depth / 8; ++i)
            s += "{\"a\":";
        s += "1";
        return s + string(depth / 8, '}');
    }() + "}";
    EXPECT_EQ(stringMember(objects, "applicationName"), "code");
    // The text ends with all its brackets open, so levels still pending at the end must lead to
    // nullopt.
    EXPECT_EQ(stringMember("{\"a\":" + string(depth, '['), "applicationName"), nullopt);
}

// Every prefix of a valid document is unreadable but the whole; every
// single-byte change either still reads (to the same or another answer) or
// is refused; none crashes. With the answers pinned for the changes whose
// effect is certain.
TEST(StringMember, TruncationsAndByteChanges)
{
    const string doc =
        R"({"nameShort":"Cursor","applicationName":"cursor","list":[1,-2.5e3,true,null,{"x":"\u00e9"}]})";
    // The brace closing the outer object is the last byte, so each shorter prefix, from the empty
    // one up, leaves it open.
    for (std::size_t n = 0; n < doc.size(); ++n)
        EXPECT_EQ(stringMember(doc.substr(0, n), "applicationName"), nullopt) << n;
    EXPECT_EQ(stringMember(doc, "applicationName"), "cursor");

    // The fixed seed gives the same sequence on each run, so a failing change can be reproduced.
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        string changed = doc;
        // The new byte may equal the old one, which leaves the document valid. Since C++17 the
        // right side is evaluated first, so the byte is drawn before the position.
        changed[random() % changed.size()] = static_cast<char>(random() % 256);
        // A refusal passes unchecked, as many changes break the syntax. The value is compared only
        // if the member's text is intact and its name occurs once; the second search can start one
        // past the first hit because the condition before it ensures there is one.
        const optional<string> got = stringMember(changed, "applicationName");
        // The member's value can only have changed if a byte inside it did.
        if (got && changed.find("\"applicationName\":\"cursor\"") != string::npos &&
            changed.find("applicationName", changed.find("applicationName") + 1) == string::npos)
            EXPECT_EQ(*got, "cursor") << changed;
    }
}

} // namespace
