// Finding the editor's command-line launcher.
#pragma once

#include <string>

#include "platform.h"

// The path to run with the install arguments, or "" when there is none.
// 1. "code.cmd" on the search path, then 2. "code" (the names one after the
//    other, each over the whole path);
// 3. the first existing entry among the usual install locations:
//    %LOCALAPPDATA%\Programs\Microsoft VS Code\bin\code.cmd
//    %LOCALAPPDATA%\Programs\Microsoft VS Code\Code.exe
//    %ProgramFiles%\Microsoft VS Code\bin\code.cmd
//    %ProgramFiles%\Microsoft VS Code\Code.exe
//    %ProgramFiles(x86)%\Microsoft VS Code\bin\code.cmd
//    A base that is unset, empty or relative is skipped, so that nothing is
//    ever looked up in the current directory.
std::string findVSCode(Platform& platform);
