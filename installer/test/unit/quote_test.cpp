/*
 * Tests how a list of arguments becomes one Windows command line, both in the form for ordinary
 * programs and in the form for batch scripts run by cmd. Tables fix the exact text of each form.
 * For the ordinary form a random test also hands the line to CommandLineToArgvW and expects the
 * original arguments back; the batch form is checked by its text alone.
 */
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <random>

#include "quote.h"
#include "utf.h"

namespace {

struct QuoteCase {
    const char* name;
    std::vector<std::string> argv;
    std::string want;
};

TEST(CommandLine, QuotesByTheUsualConvention)
{
    const QuoteCase cases[] = {
        {"install from a per-user launcher",
         {R"(C:\Users\me\AppData\Local\Programs\Microsoft VS Code\bin\code.cmd)", "--install-extension",
          R"(C:\Users\me\AppData\Local\Temp\quillvane-ai-1.4.0.vsix)", "--force"},
         R"("C:\Users\me\AppData\Local\Programs\Microsoft VS Code\bin\code.cmd" --install-extension )"
         R"(C:\Users\me\AppData\Local\Temp\quillvane-ai-1.4.0.vsix --force)"},
        {"temporary folder with a blank",
         {R"(C:\code\Code.exe)", R"(C:\Temp Dir\x.vsix)"},
         R"(C:\code\Code.exe "C:\Temp Dir\x.vsix")"},
        {"empty argument", {"p", ""}, R"(p "")"},
        {"tab", {"p", "a\tb"}, "p \"a\tb\""},
        {"quote without blank", {"p", R"(a"b)"}, R"(p a\"b)"},
        {"backslashes before a quote are doubled", {"p", R"(a\\"b)"}, R"(p a\\\\\"b)"},
        {"trailing backslash, unquoted", {"p", R"(C:\dir\)"}, R"(p C:\dir\)"},
        {"trailing backslashes, quoted", {"p", R"(C:\my dir\\)"}, R"(p "C:\my dir\\\\")"},
        {"inner backslashes unchanged", {"p", R"(a\\b c)"}, R"(p "a\\b c")"},
        {"quotes and blanks", {"p", R"(say "hi" now)"}, R"(p "say \"hi\" now")"},
        {"shell characters are not quoted", {"p", "&|<>^%!()"}, "p &|<>^%!()"},
    };
    for (const QuoteCase& c : cases)
        EXPECT_EQ(commandLine(c.argv), c.want) << c.name;
}

TEST(BatchCommandLine, QuotesForCmd)
{
    // The switch /d skips AutoRun commands, /v:OFF keeps ! literal, and /e:ON enables the
    // extensions that the form %cd:~,% needs. The first quote mark opens a pair around the whole
    // command, which is why each expected line ends with one more.
    const std::string prefix = "cmd.exe /e:ON /v:OFF /d /c \"\"C:\\b\\code.cmd\"";
    // A percent sign becomes %%cd:~,%: the first sign stays as text, and the rest, a substring of
    // cd without length, expands to nothing. That splits %PATH% so that cmd finds no such variable
    // to expand. Quote marks are doubled, and backslashes before them too: a\"b gives a\\""b.
    const QuoteCase cases[] = {
        {"plain path characters stay bare",
         {R"(C:\b\code.cmd)", "--install-extension", R"(C:\Temp\quillvane-ai-1.4.0.vsix)", "--force"},
         prefix + R"( --install-extension C:\Temp\quillvane-ai-1.4.0.vsix --force")"},
        {"ampersand and parentheses are quoted",
         {R"(C:\b\code.cmd)", R"(C:\Users\Tom&Jerry (x)\t.vsix)"},
         prefix + R"( "C:\Users\Tom&Jerry (x)\t.vsix"")"},
        {"percent cannot expand", {R"(C:\b\code.cmd)", R"(C:\a%PATH%b)"}, prefix + R"( "C:\a%%cd:~,%PATH%%cd:~,%b"")"},
        {"caret and bang are quoted", {R"(C:\b\code.cmd)", "a^b!c"}, prefix + R"( "a^b!c"")"},
        {"quote doubled", {R"(C:\b\code.cmd)", R"(a"b)"}, prefix + R"( "a""b"")"},
        {"backslashes before a quote doubled", {R"(C:\b\code.cmd)", R"(a\"b)"}, prefix + R"( "a\\""b"")"},
        {"trailing backslash doubled inside quotes", {R"(C:\b\code.cmd)", R"(C:\dir\)"}, prefix + R"( "C:\dir\\"")"},
        {"empty argument", {R"(C:\b\code.cmd)", ""}, prefix + R"( """)"},
        {"blank", {R"(C:\b\code.cmd)", "a b"}, prefix + R"( "a b"")"},
        {"non-ASCII letters stay bare", {R"(C:\b\code.cmd)", "C:\\Zo\xC3\xAB"}, prefix + " C:\\Zo\xC3\xAB\""},
        {"percent in the script path",
         {R"(C:\100%\code.cmd)"},
         "cmd.exe /e:ON /v:OFF /d /c \"\"C:\\100%%cd:~,%\\code.cmd\"\""},
    };
    for (const QuoteCase& c : cases)
        EXPECT_EQ(batchCommandLine(c.argv), c.want) << c.name;
}

// A line break would end the command for cmd. The script path stands in plain quotes, so it may
// neither contain a quote mark nor end in a backslash.
TEST(BatchCommandLine, RefusesWhatCmdCannotCarry)
{
    EXPECT_EQ(batchCommandLine({R"(C:\b\code.cmd)", "a\nb"}), std::nullopt);
    EXPECT_EQ(batchCommandLine({R"(C:\b\code.cmd)", "a\rb"}), std::nullopt);
    EXPECT_EQ(batchCommandLine({R"(C:\b"x\code.cmd)"}), std::nullopt);
    EXPECT_EQ(batchCommandLine({R"(C:\b\)"}), std::nullopt);
}

// Only the last extension counts, and a name without a dot has none.
TEST(IsBatchScript, ByExtensionInAnyCase)
{
    EXPECT_TRUE(isBatchScript(R"(C:\x\code.cmd)"));
    EXPECT_TRUE(isBatchScript(R"(C:\x\CODE.CMD)"));
    EXPECT_TRUE(isBatchScript(R"(C:\x\code.Bat)"));
    EXPECT_FALSE(isBatchScript(R"(C:\x\Code.exe)"));
    EXPECT_FALSE(isBatchScript(R"(C:\x\code.cmd.exe)"));
    EXPECT_FALSE(isBatchScript("cmd"));
}

// The real CommandLineToArgvW must give back every argument vector.
TEST(CommandLine, RoundTripsThroughCommandLineToArgvW)
{
    // The fixed seed and the plain remainders below give the same arguments on every run, so a
    // failing round can be repeated.
    std::mt19937 random(20240601);
    // Code units that matter to the convention, some ordinary ones, a
    // surrogate pair and lone surrogates.
    const std::wstring units = L" \t\"\\\\\\a b&%^!()\u00e9\n\u4e2d\xD83D\xDE00\xD800\xDC00";
    const std::wstring pathUnits = L"\\\\ aZ:._-&(%\u00e9";
    // Draws single code units, so the surrogate pair can be split, and a character listed several
    // times, such as the backslash, comes up more often.
    auto pick = [&](const std::wstring& from) { return from[random() % from.size()]; };

    for (int round = 0; round < 10000; ++round) {
        std::vector<std::wstring> want;
        // The program name is parsed by its own rule (no escapes), so it is
        // given as a real path would be: no quote, no trailing backslash.
        std::wstring program = L"C:\\";
        for (int i = 0, n = random() % 12; i < n; ++i)
            program += pick(pathUnits);
        // The fixed ending keeps a drawn backslash from being the last character.
        program += L"x.exe";
        want.push_back(program);
        for (int a = 0, args = 1 + random() % 5; a < args; ++a) {
            std::wstring arg;
            // Lengths run from 0 to 8, so empty arguments occur as well.
            for (int i = 0, n = random() % 9; i < n; ++i)
                arg += pick(units);
            want.push_back(arg);
        }

        std::vector<std::string> argv;
        argv.reserve(want.size());
        for (const std::wstring& w : want)
            argv.push_back(toUtf8(w));
        // The call to value() relies on the units holding no NUL, for which toUtf16 returns
        // nullopt.
        const std::wstring line = toUtf16(commandLine(argv)).value();
        int count = 0;
        wchar_t** parsed = CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(parsed, nullptr);
        // Copies the strings first, because the array and its strings are one block that the
        // single LocalFree releases.
        std::vector<std::wstring> got(parsed, parsed + count);
        LocalFree(static_cast<void*>(parsed));
        ASSERT_EQ(got, want) << "command line: " << toUtf8(line);
    }
}

} // namespace
