// A scratch world for one run of the real setup program: a temporary
// folder, launchers made from fake_launcher, and the run's environment.
#pragma once

#include <gtest/gtest.h>

#include "scratch.h"
#include "setup_harness.h"
#include "test_paths.h"

class SetupE2E : public ::testing::Test {
  protected:
    ScratchDir root{L"e2e"};
    std::wstring temp = root / L"Temp";
    std::wstring record = root / L"record";
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> env;

    void SetUp() override
    {
        makeDirs(record);
        makeDirs(root / L"work");
    }

    static std::wstring packageName() { return L"quillvane-ai-" + widen(packageVersionText) + L".vsix"; }
    std::wstring packagePath() const { return temp + L"\\" + packageName(); }
    static std::string embeddedPackage() { return readFile(hostPath(embeddedVsixPath)); }

    // root\bin\Code.exe, the fake launcher itself, with root\bin as PATH;
    // returns the folder.
    std::wstring codeExeOnPath()
    {
        const std::wstring bin = root / L"bin";
        copyFile(hostPath(fakeLauncherPath), bin + L"\\Code.exe");
        env.emplace_back(L"PATH", bin);
        return bin;
    }

    // dir\code.cmd handing its arguments to the fake launcher beside it, as
    // the editor's script hands them to its main program.
    std::wstring installCodeCmd(const std::wstring& dir)
    {
        copyFile(hostPath(fakeLauncherPath), dir + L"\\fake_launcher.exe");
        writeFile(dir + L"\\code.cmd", "@echo off\r\n\"%~dp0fake_launcher.exe\" %*\r\nexit /b %ERRORLEVEL%\r\n");
        return dir + L"\\code.cmd";
    }

    // What the fake launcher's listing run prints unless a test says
    // otherwise: the line of an editor that has the package installed.
    static std::wstring installedLine() { return L"wrenfold.quillvane-ai@" + widen(packageVersionText) + L"\r\n"; }

    // A run of the setup program from `folder`, its launcher recording into
    // `recordDir`.
    SetupRun setupRun(const std::wstring& folder, const std::wstring& recordDir, bool recordBoxes = true)
    {
        makeDirs(temp);
        makeDirs(recordDir);
        SetupRun run;
        run.setupExe = hostPath(setupExePath);
        run.recordBoxes = recordBoxes;
        run.folder = folder;
        run.workDir = root / L"work";
        run.probe = packagePath();
        run.env = env;
        run.env.insert(run.env.begin(), {L"FAKE_LAUNCHER_LISTING", installedLine()});
        run.env.emplace_back(L"TEMP", temp);
        run.env.emplace_back(L"TMP", temp);
        run.env.emplace_back(L"FAKE_LAUNCHER_RECORD", recordDir);
        return run;
    }

    SetupResult runSetupProgram(bool recordBoxes = true)
    {
        return runSetup(setupRun(root / L"setup", record, recordBoxes));
    }

    // Lines of argv.txt (or another record) that the fake launcher wrote.
    std::vector<std::string> recordedArgv(const std::wstring& file = L"argv.txt") const
    {
        std::vector<std::string> lines;
        std::string text = readFile(record + L"\\" + file);
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            lines.push_back(unescapeLine(text.substr(start, end - start)));
            start = end + 1;
        }
        return lines;
    }
};
