// Stands in for the editor's launcher (Code.exe, or the program code.cmd
// hands its arguments to). Driven by environment variables, which the setup
// program passes on. A run with --list-extensions is a listing run:
//   FAKE_LAUNCHER_LISTING  text for stdout
//   FAKE_LAUNCHER_LISTING_STATUS  exit status, decimal (default 0)
//   and FAKE_LAUNCHER_RECORD's list-argv.txt receives its arguments.
// Any other run is an install run:
//   FAKE_LAUNCHER_RECORD  folder: argv.txt (one argument a line, as parsed by
//                         CommandLineToArgvW), cmdline.txt, package.bin (a copy
//                         of the file named after --install-extension)
//   FAKE_LAUNCHER_SLEEP   milliseconds to wait between recording the arguments
//                         and reading the package
//   FAKE_LAUNCHER_OUTPUT  text for stdout, FAKE_LAUNCHER_ERROR text for stderr
//   FAKE_LAUNCHER_REPEAT  how many times to write the stdout text (default 1)
//   FAKE_LAUNCHER_OEM     text for stdout in the OEM code page, as console
//                         programs print
//   FAKE_LAUNCHER_NUL     set: write "before", a NUL byte and "after" to stdout
//   FAKE_LAUNCHER_GRANDCHILD  set: start a copy that keeps stdout open, sleeps,
//                         writes "late output" and exits; then exit at once
//   FAKE_LAUNCHER_STATUS  exit status, decimal (default 0)
//   FAKE_LAUNCHER_HANG    set: after the output, start a copy that never ends
//                         and writes its process id to hang.pid in the record
//                         folder, then never end either (as a launcher that
//                         opens a window instead of answering)
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "record.h"

namespace {

void write(DWORD which, const std::string& text)
{
    DWORD written;
    WriteFile(GetStdHandle(which), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string oem(const std::wstring& text)
{
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_OEMCP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_OEMCP, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

void recordArguments(const std::wstring& file, int argc, wchar_t** argv)
{
    std::string lines;
    for (int i = 0; i < argc; ++i)
        lines += escapeLine(utf8(argv[i])) + "\n";
    appendToFile(file.c_str(), lines);
}

// The arguments go first, the package is read after FAKE_LAUNCHER_SLEEP, so
// that argv.txt tells a test that the launcher has started.
void recordInstall(const std::wstring& folder, int argc, wchar_t** argv)
{
    recordArguments(folder + L"\\argv.txt", argc, argv);
    appendToFile((folder + L"\\cmdline.txt").c_str(), utf8(GetCommandLineW()));
    Sleep(std::wcstoul(environmentValue(L"FAKE_LAUNCHER_SLEEP").c_str(), nullptr, 10));
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wstring(argv[i]) == L"--install-extension")
            CopyFileW(argv[i + 1], (folder + L"\\package.bin").c_str(), FALSE);
}

bool hasArgument(int argc, wchar_t** argv, const wchar_t* wanted)
{
    for (int i = 1; i < argc; ++i)
        if (std::wstring(argv[i]) == wanted)
            return true;
    return false;
}

int exitStatus(const wchar_t* variable)
{
    return static_cast<int>(std::wcstoul(environmentValue(variable).c_str(), nullptr, 10));
}

void startGrandchild(const wchar_t* role)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SetEnvironmentVariableW(role, L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info;
    std::wstring line = L"\"" + std::wstring(self) + L"\"";
    if (CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

} // namespace

int wmain()
{
    if (!environmentValue(L"FAKE_LAUNCHER_LATE").empty()) {
        Sleep(1500);
        write(STD_OUTPUT_HANDLE, "late output\n");
        return 0;
    }
    if (!environmentValue(L"FAKE_LAUNCHER_HUNG_CHILD").empty()) {
        appendToFile((environmentValue(L"FAKE_LAUNCHER_RECORD") + L"\\hang.pid").c_str(),
                     std::to_string(GetCurrentProcessId()));
        Sleep(INFINITE);
    }
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring folder = environmentValue(L"FAKE_LAUNCHER_RECORD");
    if (hasArgument(argc, argv, L"--list-extensions")) {
        if (!folder.empty())
            recordArguments(folder + L"\\list-argv.txt", argc, argv);
        write(STD_OUTPUT_HANDLE, utf8(environmentValue(L"FAKE_LAUNCHER_LISTING").c_str()));
        return exitStatus(L"FAKE_LAUNCHER_LISTING_STATUS");
    }
    if (!folder.empty())
        recordInstall(folder, argc, argv);

    const std::string output = utf8(environmentValue(L"FAKE_LAUNCHER_OUTPUT").c_str());
    const std::wstring repeat = environmentValue(L"FAKE_LAUNCHER_REPEAT");
    for (long i = 0, n = repeat.empty() ? 1 : std::wcstol(repeat.c_str(), nullptr, 10); i < n; ++i)
        write(STD_OUTPUT_HANDLE, output);
    write(STD_ERROR_HANDLE, utf8(environmentValue(L"FAKE_LAUNCHER_ERROR").c_str()));
    write(STD_OUTPUT_HANDLE, oem(environmentValue(L"FAKE_LAUNCHER_OEM")));
    if (!environmentValue(L"FAKE_LAUNCHER_NUL").empty())
        write(STD_OUTPUT_HANDLE, std::string("before\0after", 12));
    if (!environmentValue(L"FAKE_LAUNCHER_GRANDCHILD").empty())
        startGrandchild(L"FAKE_LAUNCHER_LATE");
    if (!environmentValue(L"FAKE_LAUNCHER_HANG").empty()) {
        startGrandchild(L"FAKE_LAUNCHER_HUNG_CHILD");
        Sleep(INFINITE);
    }

    return exitStatus(L"FAKE_LAUNCHER_STATUS");
}
