// The setup program's only user interface: one modal message box.
#pragma once

#include <string>

#include "platform.h"

// Shows a box with `title` as caption, `msg` as text, the OK button and the
// error icon (MB_ICONERROR) or the information icon (MB_ICONINFORMATION);
// returns when it is closed. A text holding NUL cannot be passed and is
// shown as absent (empty body, or the system's default caption).
void showMsg(Platform& platform, const std::string& title, const std::string& msg, bool isError);
