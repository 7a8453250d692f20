// Baseline for bench/installer.sh: starts the given program with the install
// arguments, waits for it, and with a second argument "list" starts it again
// with the listing arguments, as the setup program does; then exits. No
// search, no package, no box. Built for the GUI subsystem, as the setup
// program is.
#include <windows.h>

#include <string>

namespace {

bool runOnce(const std::wstring& program, const std::wstring& arguments)
{
    std::wstring line = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    if (!runOnce(argv[1], L"--install-extension x.vsix --force"))
        return 1;
    if (argc > 2 && std::wstring(argv[2]) == L"list" && !runOnce(argv[1], L"--list-extensions --show-versions"))
        return 1;
    return 0;
}
