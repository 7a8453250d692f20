/*
 * Pins the wording of error messages: exit statuses, system reasons, and the "operation object:
 * reason" pattern. The wording tests pass fixed values, while the last test asks the real
 * Win32Platform.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "error.h"
#include "platform_win32.h"

namespace {

TEST(ExitStatusError, DecimalBelow65536ThenHex)
{
    EXPECT_EQ(exitStatusError(1).message, "exit status 1");
    EXPECT_EQ(exitStatusError(65535).message, "exit status 65535");
    // 65536 is the first status shown in hex, as 0x10000.
    EXPECT_EQ(exitStatusError(65536).message, "exit status 0x10000");
    EXPECT_EQ(exitStatusError(0xC0000005).message, "exit status 0xc0000005");
}

TEST(ReasonText, TrimsLineEndsOrNamesTheCode)
{
    EXPECT_EQ(reasonText("Access denied.\r\n", 5), "Access denied.");
    // Only line ends at the tail go; the one between the words stays.
    EXPECT_EQ(reasonText("two\nlines\n\r\n", 5), "two\nlines");
    // The code prints as unsigned, so 4294967295 does not become -1.
    EXPECT_EQ(reasonText(std::nullopt, 4294967295u), "winapi error #4294967295");
}

TEST(PathError, OperationObjectReason)
{
    EXPECT_EQ(pathError("open", R"(C:\t\x.vsix)", "is a directory").message, R"(open C:\t\x.vsix: is a directory)");
    EXPECT_EQ(callError("WaitForSingleObject", "Invalid handle.").message, "WaitForSingleObject: Invalid handle.");
}

// FormatMessageW is the oracle: the platform returns the system's own text.
TEST(SystemMessage, MatchesFormatMessage)
{
    Win32Platform platform;
    wchar_t buffer[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND,
                             MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer, 512, nullptr);
    ASSERT_GT(n, 0u);
    // Compared untrimmed, since removing line ends is the work of reasonText.
    EXPECT_EQ(platform.systemMessage(ERROR_FILE_NOT_FOUND), std::string(buffer, buffer + n));
    // A code without a system text gives nullopt.
    EXPECT_EQ(platform.systemMessage(0x2BADF00D), std::nullopt);
}

} // namespace
