// Runs the real setup program under test conditions: a copy of it in its own
// folder beside the recording user32.dll (or without it, for the real box),
// with a chosen environment, and reads back the boxes it showed.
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
    std::wstring setupExe;    // the program under test
    std::wstring recorderDll; // the recording user32.dll; empty for the real box
    std::wstring folder;      // where the copy goes; it must be called QuillVaneSetup.exe
                              // for Wine's per-program DllOverrides key to apply
    std::wstring workDir;     // current directory of the run
    std::wstring probe;       // path whose existence each box records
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

// Parses the records that user32_recorder appends.
std::vector<RecordedBox> readBoxes(const std::string& log);

// Starts a program with a command line; the caller waits on the handle.
HANDLE startProgram(const std::wstring& program, const std::wstring& commandLine);
DWORD waitExitCode(HANDLE process);

// Undoes record.h's escaping.
std::string unescapeLine(const std::string& line);
