/*
 * Starts a copy of the setup program with a controlled environment and turns the log of its
 * message boxes into RecordedBox values. startSetup places the copy, clears the old log and
 * launches; finishSetup waits, then parses the log if there is one. Both halves derive the log
 * path from the run's folder, so runs side by side need separate folders. The process handle
 * passes from the start functions to waitExitCode, which closes it, so it can be waited on once.
 */
#include "setup_harness.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "scratch.h"

namespace {

std::wstring boxLogPath(const SetupRun& run) { return run.folder + L"\\boxes.txt"; }

// Windows variable names ignore case, so "Path" must match "PATH".
bool sameName(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::wstring environmentBlock(const SetupRun& run, const std::wstring& boxLog)
{
    const std::wstring removed[] = {
        L"PATH",         L"LOCALAPPDATA", L"ProgramFiles", L"ProgramFiles(x86)",
        L"ProgramW6432", L"TEMP",         L"TMP",          L"NoDefaultCurrentDirectoryInExePath"};
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> changes(run.env);
    // Removals go in front of the run's own changes, so a TEMP given in run.env is set again after
    // the inherited one is dropped.
    for (const std::wstring& name : removed)
        changes.insert(changes.begin(), {name, std::nullopt});
    // Appended last, these two replace any values of the same names in run.env.
    changes.emplace_back(L"QUILLVANE_BOX_LOG", boxLog);
    changes.emplace_back(L"QUILLVANE_BOX_PROBE", run.probe);

    std::vector<std::wstring> entries;
    wchar_t* own = GetEnvironmentStringsW();
    for (const wchar_t* p = own; *p; p += wcslen(p) + 1)
        entries.emplace_back(p);
    FreeEnvironmentStringsW(own);
    for (const auto& [name, value] : changes) {
        std::erase_if(entries, [&](const std::wstring& e) {
            // Searching from index 1 keeps the leading "=" of drive entries in the name:
            // "=C:=C:\x" is named "=C:".
            std::size_t eq = e.find(L'=', 1);
            return sameName(e.substr(0, eq), name);
        });
        // The old entry is already erased, so nullopt leaves the variable unset.
        if (value)
            entries.push_back(name + L"=" + *value);
    }
    std::wstring block;
    for (const std::wstring& e : entries)
        block += e + L'\0';
    // An extra NUL after the last entry's own ends the block.
    return block + L'\0';
}

} // namespace

HANDLE startProgram(const std::wstring& program, const std::wstring& commandLine)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    // CreateProcessW may write into the command line, so it gets a modifiable copy.
    std::wstring line = commandLine;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        throw std::runtime_error("cannot start " + narrow(program));
    CloseHandle(info.hThread);
    return info.hProcess;
}

DWORD waitExitCode(HANDLE process)
{
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

HANDLE startSetup(const SetupRun& run)
{
    const std::wstring exe = run.folder + (run.recordBoxes ? L"\\QuillVaneSetup.exe" : L"\\RealBoxSetup.exe");
    const std::wstring boxLog = boxLogPath(run);
    copyFile(run.setupExe, exe);
    // The recorder appends, so a log left in the folder would add an earlier run's boxes to this
    // result.
    DeleteFileW(boxLog.c_str());

    std::wstring block = environmentBlock(run, boxLog);
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    // The flag is required because the block holds wide characters.
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, block.data(),
                        run.workDir.empty() ? nullptr : run.workDir.c_str(), &startup, &info))
        throw std::runtime_error("cannot start " + narrow(exe));
    CloseHandle(info.hThread);
    return info.hProcess;
}

SetupResult finishSetup(const SetupRun& run, HANDLE process)
{
    SetupResult result;
    result.exitCode = waitExitCode(process);
    const std::wstring boxLog = boxLogPath(run);
    // Without a log the list of boxes stays empty, as after a run that showed none.
    if (exists(boxLog))
        result.boxes = readBoxes(readFile(boxLog));
    return result;
}

SetupResult runSetup(const SetupRun& run) { return finishSetup(run, startSetup(run)); }

std::string unescapeLine(const std::string& line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        char next = line[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

std::vector<RecordedBox> readBoxes(const std::string& log)
{
    std::vector<RecordedBox> boxes;
    std::istringstream lines(log);
    std::string line;
    auto value = [](const std::string& l, const std::string& name) -> std::optional<std::string> {
        // A bare "caption" stands for a null pointer, while "caption " with nothing after the
        // space gives an empty string.
        if (l == name)
            return std::nullopt;
        return unescapeLine(l.substr(name.size() + 1));
    };
    while (std::getline(lines, line)) {
        // Each "box" line opens a record that the following lines fill through back(), so a field
        // line must not come before the first "box".
        if (line == "box")
            boxes.emplace_back();
        else if (line.starts_with("type "))
            boxes.back().type = std::stoul(line.substr(5));
        else if (line.starts_with("package "))
            boxes.back().packagePresent = line == "package present";
        else if (line.starts_with("caption"))
            boxes.back().caption = value(line, "caption");
        else if (line.starts_with("text"))
            boxes.back().text = value(line, "text");
    }
    return boxes;
}
