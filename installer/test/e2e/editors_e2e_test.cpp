// The real QuillVaneSetup.exe with a launcher in each editor's usual folder,
// each beside the product.json its installer lays down.
#include "e2e_fixture.h"

namespace {

// Follows directly after the name of what to open, hence the leading blank. It has to match the
// end of installReport's success text to the letter.
const std::string successTail =
    " to use the AST Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.";

struct Layout {
    // Key for installEditor, and also the applicationName written to product.json and the ending
    // of the record folder's name.
    const char* app;
    std::wstring launcher;    // below the install root
    std::wstring productJson; // below the install root
};
// Cursor's row differs in shape: its bin folder lies inside resources\app, next to product.json,
// while the others have bin next to resources. The first test checks every row, so an editor added
// here must be installed there too.
const Layout layouts[] = {
    {"code", L"Microsoft VS Code\\bin\\code.cmd", L"Microsoft VS Code\\resources\\app\\product.json"},
    {"code-insiders", L"Microsoft VS Code Insiders\\bin\\code-insiders.cmd",
     L"Microsoft VS Code Insiders\\resources\\app\\product.json"},
    {"cursor", L"cursor\\resources\\app\\bin\\cursor.cmd", L"cursor\\resources\\app\\product.json"},
    {"windsurf", L"Windsurf\\bin\\windsurf.cmd", L"Windsurf\\resources\\app\\product.json"},
    {"codium", L"VSCodium\\bin\\codium.cmd", L"VSCodium\\resources\\app\\product.json"},
};

// Lays out fake editors under two install roots and lets the setup program find them. Each test
// calls installEditor first, then runWithRoots, which points the environment at the roots, and
// finally reads what each launcher recorded. The separate record folders keep the editors' records
// from mixing.
class EditorsE2E : public SetupE2E {
  protected:
    std::wstring local = root / L"Local";
    std::wstring programFiles = root / L"Program Files";

    std::wstring recordOf(const std::string& app) const { return root / (L"record-" + widen(app)); }

    // The editor's launcher under `installRoot`: a script that hands its
    // arguments to the fake launcher with a record folder of its own, after
    // the settings in `script` ("set NAME=VALUE" lines).
    void installEditor(const std::string& app, const std::wstring& installRoot, const std::string& script = "")
    {
        for (const Layout& layout : layouts) {
            if (layout.app != app)
                continue;
            const std::wstring launcher = installRoot + L"\\" + layout.launcher;
            // The fake launcher must lie in the script's own folder, because %~dp0 in the script
            // expands to that folder.
            const std::wstring dir = launcher.substr(0, launcher.rfind(L'\\'));
            copyFile(hostPath(fakeLauncherPath), dir + L"\\fake_launcher.exe");
            // The launcher's command is appended straight after `script`, so each setting passed
            // in must end with its own line break. The last line hands the fake launcher's exit
            // status on to the setup program.
            writeFile(launcher, "@echo off\r\nset FAKE_LAUNCHER_RECORD=" + narrow(recordOf(app)) + "\r\n" + script +
                                    "\"%~dp0fake_launcher.exe\" %*\r\nexit /b %ERRORLEVEL%\r\n");
            writeFile(installRoot + L"\\" + layout.productJson,
                      "{\"nameShort\":\"x\",\"applicationName\":\"" + app + "\"}");
            makeDirs(recordOf(app));
        }
    }

    SetupResult runWithRoots()
    {
        // These are added to the fixture's env, which outlives the run; a test that runs twice
        // clears env in between.
        env.emplace_back(L"LOCALAPPDATA", local);
        env.emplace_back(L"ProgramFiles", programFiles);
        SetupRun run = setupRun(root / L"setup", record);
        // Each launcher script names its own record folder.
        std::erase_if(run.env, [](const auto& e) { return e.first == L"FAKE_LAUNCHER_RECORD"; });
        return runSetup(run);
    }

    // The install arguments the editor's launcher received.
    std::vector<std::string> installArgs(const std::string& app) const
    {
        const std::wstring file = recordOf(app) + L"\\argv.txt";
        // A launcher that was not run for an install leaves no file, and the empty result then
        // fails the caller's comparison.
        if (!exists(file))
            return {};
        std::vector<std::string> lines;
        std::string text = readFile(file);
        for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            lines.push_back(unescapeLine(text.substr(start, end - start)));
        }
        // The first recorded line is left out, so an install run leaves three entries: the option,
        // the package path and --force.
        return std::vector<std::string>(lines.begin() + 1, lines.end());
    }
};

TEST_F(EditorsE2E, EachEditorInItsUsualFolderGetsThePackage)
{
    // The editors are spread over both roots, so that neither LOCALAPPDATA nor ProgramFiles alone
    // would be enough to find them all.
    installEditor("code", local + L"\\Programs");
    installEditor("code-insiders", programFiles);
    installEditor("cursor", local + L"\\Programs");
    installEditor("windsurf", programFiles);
    installEditor("codium", local + L"\\Programs");

    const SetupResult result = runWithRoots();
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].caption, "QuillVane AI Setup");
    // Goes with a report whose isError is false; the test with failing launchers expects 0x10.
    EXPECT_EQ(result.boxes[0].type, 0x40u);
    EXPECT_EQ(result.boxes[0].text,
              "\xF0\x9F\x8E\x89 Success!\n\nQuillVane AI Extension v" + std::string(packageVersionText) +
                  " has been successfully installed into Visual Studio Code, Visual Studio Code - Insiders, Cursor, "
                  "Windsurf and VSCodium!\n\nYou can now open any of them" +
                  successTail);
    for (const Layout& layout : layouts) {
        EXPECT_EQ(installArgs(layout.app),
                  (std::vector<std::string>{"--install-extension", narrow(packagePath()), "--force"}))
            << layout.app;
        // The package in the temporary folder is gone by now, as checked below, so its content is
        // compared through the launcher's copy.
        EXPECT_EQ(readFile(recordOf(layout.app) + L"\\package.bin"), embeddedPackage()) << layout.app;
        // Shows that the listing run took place too; without it the setup could not report
        // success.
        EXPECT_TRUE(exists(recordOf(layout.app) + L"\\list-argv.txt")) << layout.app;
    }
    EXPECT_FALSE(exists(packagePath()));
}

// Cursor's resources\app\bin, first on PATH, holds a code.cmd of its own:
// it installs into Cursor and is named so, and VS Code is still found.
TEST_F(EditorsE2E, CursorsCodeCmdFirstOnPathIsCursor)
{
    installEditor("cursor", local + L"\\Programs");
    const std::wstring cursorBin = local + L"\\Programs\\cursor\\resources\\app\\bin";
    // The copy carries the same record folder inside it, so a run through either script shows up
    // as Cursor's.
    copyFile(cursorBin + L"\\cursor.cmd", cursorBin + L"\\code.cmd");
    env.emplace_back(L"PATH", cursorBin);

    SetupResult result = runWithRoots();
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].text,
              "\xF0\x9F\x8E\x89 Success!\n\nQuillVane AI Extension v" + std::string(packageVersionText) +
                  " has been successfully installed into Cursor!\n\nYou can now open Cursor" + successTail);
    EXPECT_EQ(installArgs("cursor").size(), 3u);

    // Clears out the first run's record, so that the checks at the end can only see what the
    // second run wrote.
    removeTree(recordOf("cursor"));
    makeDirs(recordOf("cursor"));
    installEditor("code", local + L"\\Programs");
    // Drops the old PATH together with the roots that the first run added; runWithRoots puts the
    // roots back.
    env.clear();
    env.emplace_back(L"PATH", cursorBin + L";" + local + L"\\Programs\\Microsoft VS Code\\bin");
    result = runWithRoots();
    ASSERT_EQ(result.boxes.size(), 1u);
    // Visual Studio Code is named first although Cursor leads PATH and was laid down earlier:
    // outcomes follow the order of the editor table.
    EXPECT_EQ(result.boxes[0].text, "\xF0\x9F\x8E\x89 Success!\n\nQuillVane AI Extension v" +
                                        std::string(packageVersionText) +
                                        " has been successfully installed into Visual Studio Code and Cursor!\n\nYou "
                                        "can now open any of them" +
                                        successTail);
    EXPECT_EQ(installArgs("code").size(), 3u) << "VS Code got the package";
    EXPECT_EQ(installArgs("cursor").size(), 3u) << "Cursor got it once";
}

// One launcher never ends, one fails, one works: the first is ended with all
// it started at the build's limit, the box names each outcome.
TEST_F(EditorsE2E, LauncherThatNeverEndsIsEndedAtTheLimit)
{
    // Waiting out the full default limit would hold up the test run for minutes, so only a build
    // with its own limit runs this.
    if (launchLimitSecondsOfTheBuild == 0)
        GTEST_SKIP() << "the build keeps the 5-minute limit";
    installEditor("code", local + L"\\Programs",
                  "set FAKE_LAUNCHER_OUTPUT=Opening a window\r\nset FAKE_LAUNCHER_HANG=1\r\n");
    // Status 1 fails the install run itself, so the box shows "exit status 1" rather than a
    // complaint about the listing.
    installEditor("cursor", programFiles, "set FAKE_LAUNCHER_OUTPUT=bad package\r\nset FAKE_LAUNCHER_STATUS=1\r\n");
    installEditor("windsurf", local + L"\\Programs");

    const ULONGLONG start = GetTickCount64();
    const SetupResult result = runWithRoots();
    const ULONGLONG seconds = (GetTickCount64() - start) / 1000;
    // The lower bound proves that the hung launcher was given its full time, the upper one that it
    // was ended then, with a minute to spare for the other two editors and a slow machine.
    EXPECT_GE(seconds, static_cast<ULONGLONG>(launchLimitSecondsOfTheBuild));
    EXPECT_LT(seconds, static_cast<ULONGLONG>(launchLimitSecondsOfTheBuild) + 60);
    // Failed installs do not show in the exit code; the box alone reports them.
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].caption, "QuillVane AI Setup Error");
    EXPECT_EQ(result.boxes[0].type, 0x10u);
    // The installed editor comes first although Windsurf is last in the table; the failures follow
    // in table order. The text ends right after "bad package" because each block loses its
    // trailing line breaks.
    EXPECT_EQ(result.boxes[0].text,
              "QuillVane AI Extension v" + std::string(packageVersionText) +
                  " was installed into Windsurf.\n\nFailed to install extension into VS Code:\nthe editor's launcher "
                  "did not finish within " +
                  std::to_string(launchLimitSecondsOfTheBuild) +
                  " seconds\n\nDetails:\nOpening a window\n\nFailed to install extension into Cursor:\nexit status "
                  "1\n\nDetails:\nbad package");
    EXPECT_FALSE(exists(packagePath()));

    // The process the hung launcher started has been ended with it.
    ASSERT_TRUE(exists(recordOf("code") + L"\\hang.pid"));
    const DWORD pid = std::stoul(readFile(recordOf("code") + L"\\hang.pid"));
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // No handle means that the process can no longer be opened, which counts as ended. An ended
    // process can still be opened while someone holds a handle to it, so a handle alone proves
    // nothing and the wait decides.
    if (process) {
        EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0) << "the launcher's child still runs";
        CloseHandle(process);
    }
}

} // namespace
