// Runs a setup program the way the end-to-end tests do, for use outside
// ctest (for instance against a real editor launcher):
//   run_setup SETUP_EXE FOLDER [--real-box] [NAME=VALUE | NAME= ...]
// FOLDER receives the copy of the program; --real-box runs it with Wine's
// own user32. A "NAME=" with nothing after it removes the variable. Prints the
// exit status and each recorded box (escaped as in record.h).
#include <cstdio>
#include <string>

#include "record.h"
#include "scratch.h"
#include "setup_harness.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fputs("usage: run_setup SETUP_EXE FOLDER [--real-box] [NAME=VALUE ...]\n", stderr);
        return 2;
    }
    const bool realBox = argc > 3 && argv[3] == std::wstring(L"--real-box");
    SetupRun run{argv[1], !realBox, argv[2], L"", L"", {}};
    makeDirs(run.folder);
    for (int i = realBox ? 4 : 3; i < argc; ++i) {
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
