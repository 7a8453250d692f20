/*
 * Checks joining, absolute-path detection and extension detection against Windows path rules,
 * using strings alone. The tests share no state, so their order is free.
 */
#include <gtest/gtest.h>

#include "winpath.h"

namespace {

TEST(JoinPath, JoinsAndCleans)
{
    const struct {
        // Aggregate initialization keeps each list's backing array alive as long as cases; a
        // constructor taking the list would leave it dangling.
        std::initializer_list<std::string_view> elements;
        std::string want;
    } cases[] = {
        {{R"(C:\Users\me\AppData\Local)", "Programs", "Microsoft VS Code", "bin", "code.cmd"},
         R"(C:\Users\me\AppData\Local\Programs\Microsoft VS Code\bin\code.cmd)"},
        {{R"(C:\Temp)", "quillvane-ai-1.4.0.vsix"}, R"(C:\Temp\quillvane-ai-1.4.0.vsix)"},
        {{R"(C:\)", "x.vsix"}, R"(C:\x.vsix)"},
        {{"", "x.vsix"}, "x.vsix"},
        {{".", "code.cmd"}, "code.cmd"},
        {{"C:/a/b/", "/c"}, R"(C:\a\b\c)"},
        {{R"(C:\a\.\b\..\c)", "d"}, R"(C:\a\c\d)"},
        {{R"(C:\..\a)", "b"}, R"(C:\a\b)"},
        {{R"(..\a)", "b"}, R"(..\a\b)"},
        {{"C:", "f"}, "C:f"},
        {{"C:", R"(\f)"}, R"(C:\f)"},
        {{R"(\\host\share)", "x"}, R"(\\host\share\x)"},
        {{R"(\)", "host", "share"}, R"(\host\share)"},
        {{"a", "..", "c:x"}, R"(.\c:x)"},
        {{"", ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinPath(c.elements), c.want) << c.want;
}

TEST(IsAbsPath, DriveWithSeparatorOrTwoSeparators)
{
    EXPECT_TRUE(isAbsPath(R"(C:\x)"));
    EXPECT_TRUE(isAbsPath("C:/x"));
    EXPECT_TRUE(isAbsPath(R"(\\host\share\x)"));
    EXPECT_TRUE(isAbsPath("//host/share"));
    EXPECT_FALSE(isAbsPath("C:x"));
    EXPECT_FALSE(isAbsPath("C:"));
    // Rooted, but still dependent on the current drive.
    EXPECT_FALSE(isAbsPath(R"(\x)"));
    EXPECT_FALSE(isAbsPath("bin"));
    EXPECT_FALSE(isAbsPath(""));
}

TEST(HasExtension, DotAfterTheLastSeparator)
{
    EXPECT_TRUE(hasExtension("code.cmd"));
    EXPECT_FALSE(hasExtension("code"));
    EXPECT_FALSE(hasExtension(R"(my.dir\code)"));
    EXPECT_FALSE(hasExtension("a.b/code"));
    // The colon counts as a separator, so the dot before it starts no extension.
    EXPECT_FALSE(hasExtension("C.:code"));
}

} // namespace
