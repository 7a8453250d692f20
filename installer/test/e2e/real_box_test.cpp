// One run with Wine's own user32 under the null display driver: a watcher
// reads the real box and presses OK.
#include "e2e_fixture.h"

namespace {

TEST_F(SetupE2E, RealBoxIsShownAndClosedWithOk)
{
    codeExeOnPath();
    const std::wstring seen = root / L"seen.txt";
    HANDLE watcher = startProgram(hostPath(boxWatcherPath), L"box_watcher \"QuillVane AI Setup\" \"" + seen + L"\" 60");

    const SetupResult result = runSetupProgram(false);
    EXPECT_EQ(waitExitCode(watcher), 0u) << "no box appeared";
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(result.boxes.empty()) << "the recorder must not be in play";
    EXPECT_EQ(readFile(seen),
              "caption QuillVane AI Setup\ntext \xF0\x9F\x8E\x89 Success!\\n\\nQuillVane AI Extension v" +
                  std::string(packageVersionText) +
                  " has been successfully installed into Visual Studio Code!\\n\\nYou can now open VS Code to use "
                  "the AST Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.\n"
                  "icon shown\nbuttons 1\n");
    EXPECT_FALSE(exists(packagePath()));
}

} // namespace
