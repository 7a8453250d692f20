/*
 * Converts title and text to UTF-16 and hands both to the platform's message box with the matching
 * icon, passing null for one that does not convert.
 */
#include "notify.h"

#include "utf.h"

namespace {

constexpr std::uint32_t mbIconError = 0x00000010;
constexpr std::uint32_t mbIconInformation = 0x00000040;

} // namespace

void showMsg(Platform& platform, const std::string& title, const std::string& msg, bool isError)
{
    const std::optional<std::wstring> caption = toUtf16(title);
    const std::optional<std::wstring> text = toUtf16(msg);
    platform.messageBox(text ? &*text : nullptr, caption ? &*caption : nullptr,
                        isError ? mbIconError : mbIconInformation);
}
