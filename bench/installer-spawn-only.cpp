// Baseline for bench/installer.sh: starts the given program with the install
// arguments, waits for it and exits. No search, no package, no box. Built
// for the GUI subsystem, as the setup program is.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    std::wstring line = L"\"" + std::wstring(argv[1]) + L"\" --install-extension x.vsix --force";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return 1;
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 0;
}
