/*
 * Builds the error texts from an operation, an object and a reason, and words exit statuses and
 * system codes for the user.
 */
#include "error.h"

#include <charconv>

Error pathError(std::string_view op, std::string_view path, std::string_view reason)
{
    std::string message;
    message.append(op).append(" ").append(path).append(": ").append(reason);
    return {message};
}

Error callError(std::string_view call, std::string_view reason)
{
    std::string message;
    message.append(call).append(": ").append(reason);
    return {message};
}

Error exitStatusError(std::uint32_t status)
{
    // A 32-bit value needs at most ten decimal digits, so to_chars cannot run out of room and its
    // error code needs no check.
    char digits[16];
    const bool hex = status >= 0x10000;
    // No prefix is written by to_chars, hence the "0x" below: 3221225477 becomes "exit status
    // 0xc0000005", 65535 stays decimal.
    char* end = std::to_chars(digits, digits + sizeof digits, status, hex ? 16 : 10).ptr;
    return {std::string(hex ? "exit status 0x" : "exit status ") + std::string(digits, end)};
}

std::string reasonText(const std::optional<std::string>& systemMessage, std::uint32_t code)
{
    if (!systemMessage)
        return "winapi error #" + std::to_string(code);
    std::string text = *systemMessage;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}
