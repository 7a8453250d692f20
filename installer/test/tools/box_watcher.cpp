// Waits for a real message box with the given caption, records what it shows
// and presses its OK button, so that a run with the real user32 can finish
// without anyone at the screen.
//   box_watcher CAPTION RECORD_FILE [TIMEOUT_SECONDS]
// Record: "caption VALUE", "text VALUE" (escaped as in record.h), "icon
// shown|none", "buttons N". Which icon it is cannot be read from another
// process under Wine; the recorder tests check the flags. Exit status 0 once OK was pressed,
// 1 when no such box appeared in time.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "record.h"

namespace {

struct Found {
    std::wstring text;
    HICON icon = nullptr;
    int buttons = 0;
};

BOOL CALLBACK inspectChild(HWND child, LPARAM context)
{
    auto& found = *reinterpret_cast<Found*>(context);
    wchar_t className[64];
    GetClassNameW(child, className, 64);
    if (lstrcmpiW(className, L"Button") == 0) {
        ++found.buttons;
    } else if (lstrcmpiW(className, L"Static") == 0) {
        if (GetWindowLongW(child, GWL_STYLE) & SS_ICON) {
            found.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        } else {
            wchar_t text[8192];
            int n = GetWindowTextW(child, text, 8192);
            if (n > 0)
                found.text.assign(text, n);
        }
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const int timeoutSeconds = argc > 3 ? std::wcstol(argv[3], nullptr, 10) : 60;
    for (int waited = 0; waited < timeoutSeconds * 20; ++waited) {
        HWND box = FindWindowW(L"#32770", argv[1]);
        if (box && IsWindowVisible(box)) {
            Found found;
            EnumChildWindows(box, inspectChild, reinterpret_cast<LPARAM>(&found));
            appendToFile(argv[2], "caption " + escapeLine(utf8(argv[1])) + "\ntext " +
                                      escapeLine(utf8(found.text.c_str(), static_cast<int>(found.text.size()))) +
                                      "\nicon " + (found.icon ? "shown" : "none") + "\nbuttons " +
                                      std::to_string(found.buttons) + "\n");
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
            return 0;
        }
        Sleep(50);
    }
    return 1;
}
