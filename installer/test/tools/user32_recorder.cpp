// A stand-in user32.dll for tests: its MessageBoxW records the box instead of
// showing it and answers OK at once. It lies in the test prefix's system
// folder, and Wine's per-program DllOverrides (user32=native,builtin) load it
// for programs named QuillVaneSetup.exe only. Environment:
//   QUILLVANE_BOX_LOG    file that each box is appended to
//   QUILLVANE_BOX_PROBE  a path whose existence is recorded at the moment of the box
// Record: "box", "type N", "package present|absent", then "caption VALUE" and
// "text VALUE" (escaped), or a bare "caption"/"text" for a null pointer.
// This file defines MessageBoxW; keep the system declaration of it out.
#define NOUSER
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "record.h"

namespace {

std::string field(const char* name, const wchar_t* value)
{
    return value ? std::string(name) + " " + escapeLine(utf8(value)) + "\n" : std::string(name) + "\n";
}

} // namespace

extern "C" __declspec(dllexport) int WINAPI MessageBoxW(HWND, const wchar_t* text, const wchar_t* caption, UINT type)
{
    const std::wstring probe = environmentValue(L"QUILLVANE_BOX_PROBE");
    const bool present = !probe.empty() && GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::string entry = "box\ntype " + std::to_string(type) + "\npackage " + (present ? "present" : "absent") + "\n" +
                        field("caption", caption) + field("text", text);
    appendToFile(environmentValue(L"QUILLVANE_BOX_LOG").c_str(), entry);
    return 1; // IDOK
}
