// Runs with Wine's own user32 under the null display driver: a watcher reads
// the real box and presses OK.
#include "e2e_fixture.h"

namespace {

const std::wstring caption = L"QuillVane AI Setup";

// Polls for a visible message box with this caption; false when none has
// appeared within the time.
bool waitForBox(const std::wstring& boxCaption, int timeoutSeconds)
{
    for (int i = 0; i < timeoutSeconds * 20; ++i) {
        HWND box = FindWindowW(L"#32770", boxCaption.c_str());
        if (box && IsWindowVisible(box))
            return true;
        Sleep(50);
    }
    return false;
}

// Presses OK on the box with this caption, recording what it showed.
DWORD closeBox(const std::wstring& boxCaption, const std::wstring& seen)
{
    return waitExitCode(
        startProgram(hostPath(boxWatcherPath), L"box_watcher \"" + boxCaption + L"\" \"" + seen + L"\" 60"));
}

const std::string successText =
    "\xF0\x9F\x8E\x89 Success!\\n\\nQuillVane AI Extension v" + std::string(packageVersionText) +
    " has been successfully installed into Visual Studio Code!\\n\\nYou can now open VS Code to use the AST "
    "Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.";

TEST_F(SetupE2E, RealBoxIsShownAndClosedWithOk)
{
    codeExeOnPath();
    const std::wstring seen = root / L"seen.txt";
    HANDLE watcher = startProgram(hostPath(boxWatcherPath), L"box_watcher \"" + caption + L"\" \"" + seen + L"\" 60");

    const SetupResult result = runSetupProgram(false);
    EXPECT_EQ(waitExitCode(watcher), 0u) << "no box appeared";
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(result.boxes.empty()) << "the recorder must not be in play";
    EXPECT_EQ(readFile(seen), "caption QuillVane AI Setup\ntext " + successText + "\nicon shown\nbuttons 1\n");
    EXPECT_FALSE(exists(packagePath()));
}

// A second double-click while the first run's box is still open: after a
// short wait the second run says so and ends, leaving the first run's
// package file and its launcher alone. Once the first has ended, a run goes
// ahead as usual.
TEST_F(SetupE2E, SecondRunWhileTheFirstIsRunningSaysSoAndEnds)
{
    codeExeOnPath();
    const SetupRun first = setupRun(root / L"setup1", root / L"record1", false);
    HANDLE firstProcess = startSetup(first);
    const bool firstBoxShown = waitForBox(caption, 120);
    // The first run removes its package only once its box is closed; marked,
    // it shows whether the second run wrote or removed it.
    const std::string mark = "the first run's package";
    if (firstBoxShown)
        writeFile(packagePath(), mark);

    const SetupRun secondRun = setupRun(root / L"setup2", root / L"record2");
    HANDLE secondProcess = startSetup(secondRun);
    // Bounded, so that a second run waiting for the first to end fails the
    // test instead of hanging it: its box then comes after the first's.
    WaitForSingleObject(secondProcess, 60000);
    const std::string packageAfterSecond = exists(packagePath()) ? readFile(packagePath()) : "(removed)";

    const std::wstring seen = root / L"seen.txt";
    const DWORD watcherStatus = closeBox(caption, seen);
    const SetupResult firstResult = finishSetup(first, firstProcess);
    const SetupResult second = finishSetup(secondRun, secondProcess);

    ASSERT_TRUE(firstBoxShown) << "the first run showed no box";
    EXPECT_EQ(second.exitCode, 0u);
    ASSERT_EQ(second.boxes.size(), 1u);
    EXPECT_EQ(second.boxes[0].caption, narrow(caption));
    EXPECT_EQ(second.boxes[0].type, 0x40u);
    EXPECT_EQ(second.boxes[0].text, "QuillVane AI Setup is already running.");
    EXPECT_EQ(packageAfterSecond, mark);
    EXPECT_EQ(folderEntries(root / L"record2"), std::vector<std::wstring>{}) << "the launcher must not run";

    EXPECT_EQ(watcherStatus, 0u);
    EXPECT_EQ(readFile(seen), "caption QuillVane AI Setup\ntext " + successText + "\nicon shown\nbuttons 1\n");
    EXPECT_EQ(firstResult.exitCode, 0u);
    EXPECT_FALSE(exists(packagePath()));

    const SetupResult third = runSetupProgram();
    EXPECT_EQ(third.exitCode, 0u);
    ASSERT_EQ(third.boxes.size(), 1u);
    EXPECT_EQ(third.boxes[0].type, 0x40u) << third.boxes[0].text.value_or("");
    EXPECT_EQ(readFile(record + L"\\package.bin"), embeddedPackage());
}

} // namespace
