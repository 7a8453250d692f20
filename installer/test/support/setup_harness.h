// Runs the real setup program under test conditions: a copy of it in its own
// folder, with a chosen environment, and reads back the boxes it showed.
// The copy is named QuillVaneSetup.exe, for which the test prefix's
// per-program DllOverrides load the recording user32.dll from the system
// folder; for a real box it gets another name, and Wine's own user32.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct RecordedBox {
    std::optional<std::string> caption; // nullopt: a null pointer was passed
    std::optional<std::string> text;
    unsigned type = 0;
    bool packagePresent = false; // the probed file existed while the box was up
};

struct SetupRun {
    std::wstring setupExe;   // the program under test
    bool recordBoxes = true; // false: a real box, shown by Wine's user32
    std::wstring folder;     // where the copy goes
    std::wstring workDir;    // current directory of the run
    std::wstring probe;      // path whose existence each box records
    // Set (or, with nullopt, remove) variables. The run starts from this
    // process's environment less PATH, LOCALAPPDATA, ProgramFiles,
    // ProgramFiles(x86), ProgramW6432, TEMP, TMP and
    // NoDefaultCurrentDirectoryInExePath.
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> env;
};

struct SetupResult {
    DWORD exitCode = 0;
    std::vector<RecordedBox> boxes;
};

SetupResult runSetup(const SetupRun& run);
// runSetup in two halves, for runs side by side: the process to wait for,
// then its exit status and boxes.
HANDLE startSetup(const SetupRun& run);
SetupResult finishSetup(const SetupRun& run, HANDLE process);

// Parses the records that user32_recorder appends.
std::vector<RecordedBox> readBoxes(const std::string& log);

// Starts a program with a command line; the caller waits on the handle.
HANDLE startProgram(const std::wstring& program, const std::wstring& commandLine);
DWORD waitExitCode(HANDLE process);

// Undoes record.h's escaping.
std::string unescapeLine(const std::string& line);
