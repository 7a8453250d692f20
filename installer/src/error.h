// Errors travel as values: a text that names the operation, the object and
// the system's reason, in the style "open C:\x: Access is denied."
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Error {
    std::string message;
};

// "op path: reason"
Error pathError(std::string_view op, std::string_view path, std::string_view reason);

// "call: reason", for a failed system call with no object of its own.
Error callError(std::string_view call, std::string_view reason);

// "exit status N": decimal below 65536, "0x" and lower-case hex above, since
// large codes are NTSTATUS crash codes that read better in hex.
Error exitStatusError(std::uint32_t status);

// The system's message for an error code with trailing CR/LF removed, or
// "winapi error #N" when the system has no message for it.
std::string reasonText(const std::optional<std::string>& systemMessage, std::uint32_t code);
