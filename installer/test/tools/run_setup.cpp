// Runs a setup program the way the end-to-end tests do, for use outside
// ctest (for instance against a real editor launcher):
//   run_setup SETUP_EXE USER32_DLL|- FOLDER [NAME=VALUE | NAME= ...]
// FOLDER receives the copy of the program; "-" runs it with the real
// user32. A "NAME=" with nothing after it removes the variable. Prints the
// exit status and each recorded box (escaped as in record.h).
#include <cstdio>
#include <string>

#include "record.h"
#include "scratch.h"
#include "setup_harness.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fputs("usage: run_setup SETUP_EXE USER32_DLL|- FOLDER [NAME=VALUE ...]\n", stderr);
        return 2;
    }
    SetupRun run{argv[1], argv[2] == std::wstring(L"-") ? L"" : argv[2], argv[3], L"", L"", {}};
    makeDirs(run.folder);
    for (int i = 4; i < argc; ++i) {
        std::wstring assignment = argv[i];
        std::size_t eq = assignment.find(L'=', 1);
        if (eq == std::wstring::npos)
            continue;
        std::wstring name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
        run.env.emplace_back(name, value.empty() ? std::nullopt : std::optional(value));
        if (name == L"TEMP")
            run.probe = value + L"\\" PACKAGE_FILE_NAME;
    }
    SetupResult result = runSetup(run);
    std::printf("exit %lu\n", result.exitCode);
    for (const RecordedBox& box : result.boxes)
        std::printf("box\ntype %u\npackage %s\n%s\n%s\n", box.type, box.packagePresent ? "present" : "absent",
                    box.caption ? ("caption " + escapeLine(*box.caption)).c_str() : "caption",
                    box.text ? ("text " + escapeLine(*box.text)).c_str() : "text");
    return 0;
}
