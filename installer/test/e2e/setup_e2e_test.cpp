// The real QuillVaneSetup.exe, run under Wine with fake launchers and the
// recording user32.dll.
#include "e2e_fixture.h"

#include "envblock.h"
#include "error.h"
#include "launch.h"
#include "platform_win32.h"
#include "quote.h"

namespace {

const std::string caption = "QuillVane AI Setup";
const std::string errorCaption = "QuillVane AI Setup Error";
// Starts the text of a failed install. The reason follows directly, then a blank line, "Details:"
// and the output that was collected.
const std::string installFailed = "Failed to install extension into VS Code:\n";
// These are the message box icon flags. MB_OK is 0, so comparing the whole type with one of them
// also proves that the box has just an OK button.
constexpr unsigned iconError = 0x10, iconInformation = 0x40;

// Nothing here installs a launcher, so the search has to come up empty. This box pairs the error
// icon with the plain caption, not the error caption, and setup still exits with 0.
TEST_F(SetupE2E, NoLauncherShowsOneErrorBoxAndWritesNothing)
{
    const SetupResult result = runSetupProgram();
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].caption, caption);
    EXPECT_EQ(result.boxes[0].type, iconError);
    EXPECT_EQ(result.boxes[0].text, "Visual Studio Code was not found on your computer.\n\nPlease install VS Code from "
                                    "https://code.visualstudio.com/download and re-run this setup.");
    EXPECT_FALSE(exists(packagePath()));
}

// Follows a whole successful run: the package is written, the launcher installs it, a second
// launcher call lists the extensions, the box appears and the file is removed. The recorded files
// show what each launcher call received.
TEST_F(SetupE2E, CodeExeInstallsTheCarriedPackage)
{
    const std::wstring bin = codeExeOnPath();
    // The exact comparison of the box text below also shows that launcher output stays out of the
    // success message.
    env.emplace_back(L"FAKE_LAUNCHER_OUTPUT", L"Extension 'quillvane-ai' was successfully installed.\n");

    const SetupResult result = runSetupProgram();
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].caption, caption);
    EXPECT_EQ(result.boxes[0].type, iconInformation);
    EXPECT_EQ(result.boxes[0].text,
              "\xF0\x9F\x8E\x89 Success!\n\nQuillVane AI Extension v" + std::string(packageVersionText) +
                  " has been successfully installed into Visual Studio Code!\n\nYou can now open VS Code to use the "
                  "AST Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.");
    EXPECT_TRUE(result.boxes[0].packagePresent) << "the file is removed only after the box";
    EXPECT_FALSE(exists(packagePath()));

    // The search answers "code" with the list's lower-case extension.
    EXPECT_EQ(recordedArgv(), (std::vector<std::string>{narrow(bin + L"\\code.exe"), "--install-extension",
                                                        narrow(packagePath()), "--force"}));
    EXPECT_EQ(readFile(record + L"\\cmdline.txt"),
              narrow(bin + L"\\code.exe --install-extension " + packagePath() + L" --force"))
        << "no blank anywhere, so nothing is quoted";
    // The package file itself is gone by now, so its content is checked through the copy in the
    // record folder.
    EXPECT_EQ(readFile(record + L"\\package.bin"), embeddedPackage());
    // The listing is a separate launcher call with its own record file, so it does not overwrite
    // the arguments of the install call.
    EXPECT_EQ(recordedArgv(L"list-argv.txt"),
              (std::vector<std::string>{narrow(bin + L"\\code.exe"), "--list-extensions", "--show-versions"}));
}

// Covers the same two calls as the code.exe test, but with a script as the launcher. The first
// recorded argument is left out of the comparisons, which cover only what setup passed on.
TEST_F(SetupE2E, CodeCmdInstallsThroughCmd)
{
    const std::wstring bin = root / L"bin";
    installCodeCmd(bin);
    env.emplace_back(L"PATH", bin);

    const SetupResult result = runSetupProgram();
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].type, iconInformation);
    const std::vector<std::string> argv = recordedArgv();
    // Checked with ASSERT because the next statement steps past the first element, which needs a
    // list that is not empty.
    ASSERT_EQ(argv.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()),
              (std::vector<std::string>{"--install-extension", narrow(packagePath()), "--force"}));
    EXPECT_EQ(readFile(record + L"\\package.bin"), embeddedPackage());
    const std::vector<std::string> listArgv = recordedArgv(L"list-argv.txt");
    EXPECT_EQ(std::vector<std::string>(listArgv.begin() + 1, listArgv.end()),
              (std::vector<std::string>{"--list-extensions", "--show-versions"}));
    EXPECT_FALSE(exists(packagePath()));
}

// The editor's CLI has exited 0 after refusing a package, and code.cmd can
// lose the status: a clean install run must be confirmed by the listing. The
// box then shows, of the listing, only what concerns our extension.
TEST_F(SetupE2E, CleanInstallRunIsCheckedAgainstTheListing)
{
    // The launcher prints this during the install call while no failing status is set for it, so
    // only the listing can reveal that nothing was installed.
    const std::string refusal =
        "Unable to install extension 'wrenfold.quillvane-ai' as it is not compatible with VS Code '1.82.2'.\n";
    const std::string notListed =
        "the editor did not list wrenfold.quillvane-ai@" + std::string(packageVersionText) + " after installing it";
    // Each case gives the listing's output and status, then the reason and the details that the
    // box should derive from them. The second case has our extension at 1.0.0 with a capital W and
    // CRLF line ends: the line is still recognised as ours and shown as spelled, without the
    // carriage return, but the version does not match. In the third case the listing itself fails,
    // so its output is shown as the details.
    const struct {
        const char* name;
        std::wstring listing, listingStatus;
        std::string reason, details;
    } cases[] = {
        {"only other extensions", L"ms-python.python@2024.1.0\nms-toolsai.jupyter@2024.2.0\n", L"0", notListed,
         "wrenfold.quillvane-ai is not in the editor's list of extensions.\n"},
        {"another version among others",
         L"ms-python.python@2024.1.0\r\nWrenfold.quillvane-ai@1.0.0\r\nms-toolsai.jupyter@2024.2.0\r\n", L"0",
         notListed, "Wrenfold.quillvane-ai@1.0.0\n"},
        {"listing fails", L"Cannot list extensions\n", L"2",
         "the editor could not list its extensions after installing: exit status 2", "Cannot list extensions\n"},
    };
    for (const auto& c : cases) {
        // Clears what the previous case recorded, so one round's files cannot be taken for the
        // next round's.
        removeTree(record);
        const std::wstring bin = root / L"bin";
        installCodeCmd(bin);
        // The environment is replaced, not extended, so no listing or status from the previous
        // case carries over.
        env = {{L"PATH", bin},
               {L"FAKE_LAUNCHER_OUTPUT", widen(refusal)},
               {L"FAKE_LAUNCHER_LISTING", c.listing},
               {L"FAKE_LAUNCHER_LISTING_STATUS", c.listingStatus}};

        const SetupResult result = runSetupProgram();
        EXPECT_EQ(result.exitCode, 0u) << c.name;
        ASSERT_EQ(result.boxes.size(), 1u) << c.name;
        EXPECT_EQ(result.boxes[0].caption, errorCaption) << c.name;
        EXPECT_EQ(result.boxes[0].type, iconError) << c.name;
        // For the first case this gives the failure heading, "the editor did not list
        // wrenfold.quillvane-ai@" with the version and " after installing it", then "Details:",
        // the refusal and the line saying that the extension is not in the list. The install
        // output comes before the listing's part.
        std::string expected = installFailed + c.reason;
        expected.append("\n\nDetails:\n").append(refusal).append(c.details);
        EXPECT_EQ(result.boxes[0].text, expected) << c.name;
        EXPECT_TRUE(result.boxes[0].packagePresent) << c.name;
        EXPECT_FALSE(exists(packagePath())) << c.name;
    }
}

// A run that was killed leaves the mutex abandoned; the next run goes on.
TEST_F(SetupE2E, AbandonedRunDoesNotBlockTheNext)
{
    codeExeOnPath();
    // The name has to be the one setup uses, or the run below would never meet this mutex. The
    // handle stays open until setup has finished: closing the last handle would destroy the mutex,
    // and setup would then create a new one that was never abandoned.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\Wrenfold.QuillVaneAI.Setup");
    ASSERT_NE(mutex, nullptr);
    // A thread that ends while owning a mutex abandons it.
    HANDLE owner = CreateThread(
        nullptr, 0, [](void* m) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(m), INFINITE); }, mutex, 0,
        nullptr);
    // Starts as a failure value, so a failed GetExitCodeThread cannot pass for WAIT_OBJECT_0.
    DWORD ownerResult = WAIT_FAILED;
    WaitForSingleObject(owner, INFINITE);
    GetExitCodeThread(owner, &ownerResult);
    CloseHandle(owner);
    // The thread returns the result of its wait. WAIT_OBJECT_0 proves that it owned the mutex when
    // it ended, and it never called ReleaseMutex.
    ASSERT_EQ(ownerResult, WAIT_OBJECT_0);

    const SetupResult result = runSetupProgram();
    CloseHandle(mutex);
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].type, iconInformation);
}

// Downloads may hold a DLL that a web page dropped beside the program; the
// planted one ends the process with status 66 if loaded. The box comes from
// the system folder's user32.dll (the recorder).
TEST_F(SetupE2E, User32BesideTheProgramOrInTheCurrentFolderIsNotLoaded)
{
    codeExeOnPath();
    const std::wstring mark = root / L"planted-loaded.txt";
    // One copy goes beside the program and one into the work folder, so a single run covers both
    // places from which a DLL search could pick it up.
    copyFile(hostPath(plantedDllPath), root / L"setup\\user32.dll");
    copyFile(hostPath(plantedDllPath), root / L"work\\user32.dll");
    // Tells the planted DLL which file to write when it is loaded. The check after the run relies
    // on that file being absent.
    env.emplace_back(L"QUILLVANE_PLANTED_MARK", mark);

    const SetupResult result = runSetupProgram();
    EXPECT_FALSE(exists(mark)) << "the planted user32.dll was loaded";
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].type, iconInformation);
}

TEST_F(SetupE2E, TemporaryFolderWithABlankIsQuoted)
{
    // Has to change before the run, because the package path that setup writes and hands to the
    // launcher lies under this folder.
    temp = root / L"Temp Dir";
    const std::wstring bin = codeExeOnPath();

    const SetupResult result = runSetupProgram();
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].type, iconInformation);
    // The raw command line shows that only the argument with the blank gets quotes. The parsed
    // argument checked next has lost them again, so the launcher sees the plain path.
    EXPECT_EQ(readFile(record + L"\\cmdline.txt"),
              narrow(bin + L"\\code.exe --install-extension \"" + packagePath() + L"\" --force"));
    EXPECT_EQ(recordedArgv().at(2), narrow(packagePath()));
}

// A user name such as Tom&Jerry puts cmd.exe's special characters into the
// temporary folder; the script launcher must still get the path unchanged.
// ("%" is covered by BatchCommandLineSurvivesCmd: Wine's cmd.exe, unlike
// Windows', expands "%" again inside the %* that a script hands on.)
TEST_F(SetupE2E, TemporaryFolderWithCmdMetacharactersReachesTheScriptUnchanged)
{
    // Between them the names hold a command separator, parentheses, the escape character, the
    // delayed expansion mark and the characters that cmd.exe treats as argument separators. Some
    // also contain blanks, so both quoted and unquoted paths are tried.
    const std::wstring folders[] = {L"Tom&Jerry", L"a (x) ^b", L"bang!x!", L"semi;colon,comma=eq"};
    for (const std::wstring& folder : folders) {
        temp = root / (folder + L"\\Temp");
        // The record folder is emptied and made again for each name, so the argv.txt check below
        // cannot be met by a file from an earlier round.
        removeTree(record);
        makeDirs(record);
        const std::wstring bin = root / L"bin";
        installCodeCmd(bin);
        env = {{L"PATH", bin}};

        const SetupResult result = runSetupProgram();
        ASSERT_EQ(result.boxes.size(), 1u) << narrow(folder);
        EXPECT_EQ(result.boxes[0].type, iconInformation) << narrow(folder) << "\n" << result.boxes[0].text.value_or("");
        // Stops here when the script never ran. The lines below need a recorded argument list to
        // step into.
        ASSERT_TRUE(exists(record + L"\\argv.txt")) << narrow(folder);
        const std::vector<std::string> argv = recordedArgv();
        EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()),
                  (std::vector<std::string>{"--install-extension", narrow(packagePath()), "--force"}))
            << narrow(folder);
        EXPECT_EQ(readFile(record + L"\\package.bin"), embeddedPackage()) << narrow(folder);
    }
}

// Both output streams end up in the details, standard output first here. The accented letter
// arrives as the two UTF-8 bytes C3 A9. Setup itself still exits with 0, so the launcher's failure
// is reported by the box alone.
TEST_F(SetupE2E, LauncherFailingWithStatus1ShowsItsOutput)
{
    codeExeOnPath();
    env.emplace_back(L"FAKE_LAUNCHER_OUTPUT", L"Failed Installing Extensions\n");
    env.emplace_back(L"FAKE_LAUNCHER_ERROR", L"on stderr \u00e9\n");
    env.emplace_back(L"FAKE_LAUNCHER_STATUS", L"1");

    const SetupResult result = runSetupProgram();
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].caption, errorCaption);
    EXPECT_EQ(result.boxes[0].type, iconError);
    EXPECT_EQ(result.boxes[0].text,
              installFailed + "exit status 1\n\nDetails:\nFailed Installing Extensions\non stderr \xC3\xA9\n");
    EXPECT_TRUE(result.boxes[0].packagePresent);
    EXPECT_FALSE(exists(packagePath()));
}

TEST_F(SetupE2E, CrashStatusIsShownInHex)
{
    codeExeOnPath();
    // 3221225477 is 0xC0000005, the access violation status. Small statuses such as 1 and 2 appear
    // in decimal in the other tests, while this one must appear in hex. The launcher is given no
    // output here, so the text ends right after the "Details:" heading.
    env.emplace_back(L"FAKE_LAUNCHER_STATUS", L"3221225477");

    const SetupResult result = runSetupProgram();
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].text, installFailed + "exit status 0xc0000005\n\nDetails:\n");
}

TEST_F(SetupE2E, LauncherThatCannotStartIsAForkExecError)
{
    const std::wstring dir = root / L"pf\\Microsoft VS Code";
    // The file has the name and place of an installed editor, so the search accepts it. Its
    // content is plain text, so the failure comes only when the process is to be started.
    writeFile(dir + L"\\Code.exe", "this is not a program");
    env.emplace_back(L"ProgramFiles", root / L"pf");

    const SetupResult result = runSetupProgram();
    Win32Platform platform;
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].caption, errorCaption);
    // The reason is fetched through the same helper that setup's sources provide, so the test does
    // not depend on how the system words or translates the message.
    EXPECT_EQ(result.boxes[0].text, installFailed + "fork/exec " + narrow(dir + L"\\Code.exe") + ": " +
                                        systemReason(platform, ERROR_BAD_EXE_FORMAT) + "\n\nDetails:\n");
    EXPECT_FALSE(exists(packagePath()));
}

TEST_F(SetupE2E, DirectoryAtThePackagePathStopsBeforeTheLauncher)
{
    codeExeOnPath();
    // A directory with the package's name makes opening the file for writing fail, which ends the
    // run before any launcher call.
    makeDirs(packagePath());

    const SetupResult result = runSetupProgram();
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].caption, errorCaption);
    EXPECT_EQ(result.boxes[0].type, iconError);
    EXPECT_EQ(result.boxes[0].text,
              "Failed to prepare installation package:\nopen " + narrow(packagePath()) + ": is a directory");
    EXPECT_FALSE(exists(record + L"\\argv.txt")) << "the launcher must not run";
    EXPECT_TRUE(exists(packagePath())) << "nothing is removed on this path";
}

TEST_F(SetupE2E, LeftoverPackageIsOverwrittenThenRemoved)
{
    codeExeOnPath();
    // Old content of 200000 bytes would show up behind a shorter package if the file were opened
    // without being truncated. The exact comparison below would then fail.
    writeFile(packagePath(), std::string(200000, 'x'));

    const SetupResult result = runSetupProgram();
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(readFile(record + L"\\package.bin"), embeddedPackage());
    EXPECT_FALSE(exists(packagePath()));
}

// The launcher's own exit must not end the reading: "late output" comes from the grandchild, which
// still holds the pipe. Setup has to read until the last writer has closed it, and it still
// reports the launcher's status 1.
TEST_F(SetupE2E, WaitsForAGrandchildThatKeepsTheOutputOpen)
{
    codeExeOnPath();
    env.emplace_back(L"FAKE_LAUNCHER_OUTPUT", L"early\n");
    env.emplace_back(L"FAKE_LAUNCHER_GRANDCHILD", L"1");
    env.emplace_back(L"FAKE_LAUNCHER_STATUS", L"1");

    const SetupResult result = runSetupProgram();
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].text, installFailed + "exit status 1\n\nDetails:\nearly\nlate output\n");
}

// 2000 lines of 1001 bytes make 2,002,000 bytes. If setup waited for the launcher to exit before
// reading, the launcher would block on the full pipe and neither would go on. The comparison also
// shows that the box text is not shortened.
TEST_F(SetupE2E, OutputLargerThanThePipeIsDrained)
{
    codeExeOnPath();
    env.emplace_back(L"FAKE_LAUNCHER_OUTPUT", std::wstring(1000, L'y') + L"\n");
    env.emplace_back(L"FAKE_LAUNCHER_REPEAT", L"2000");
    env.emplace_back(L"FAKE_LAUNCHER_STATUS", L"2");

    const SetupResult result = runSetupProgram();
    ASSERT_EQ(result.boxes.size(), 1u);
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += std::string(1000, 'y') + "\n";
    EXPECT_EQ(result.boxes[0].text, installFailed + "exit status 2\n\nDetails:\n" + lines);
}

TEST_F(SetupE2E, NulInTheOutputIsShownAsAReplacementCharacter)
{
    codeExeOnPath();
    env.emplace_back(L"FAKE_LAUNCHER_NUL", L"1");
    env.emplace_back(L"FAKE_LAUNCHER_STATUS", L"1");

    const SetupResult result = runSetupProgram();
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].caption, errorCaption);
    EXPECT_EQ(result.boxes[0].type, iconError);
    // A message box takes NUL-terminated text, so a raw NUL would cut the message after "before".
    // The bytes EF BF BD are U+FFFD in UTF-8. The literal is split because the "a" of "after"
    // would otherwise be read as another digit of the hex escape.
    EXPECT_EQ(result.boxes[0].text, installFailed + "exit status 1\n\nDetails:\nbefore\xEF\xBF\xBD"
                                                    "after");
    EXPECT_FALSE(exists(packagePath()));
}

// Console programs print in the OEM code page; the box shows their text.
TEST_F(SetupE2E, OemCodePageOutputIsDecoded)
{
    const std::wstring message = L"Zugriff verweigert: caf\u00e9 \u00fcber \u00c7a";
    char oem[256];
    // The length of -1 makes the conversion include the terminating NUL, so the buffer can be used
    // as a C string below.
    const int n = WideCharToMultiByte(CP_OEMCP, 0, message.c_str(), -1, oem, sizeof oem, nullptr, nullptr);
    ASSERT_GT(n, 0);
    // If both encodings gave the same bytes, the test would pass without any decoding, so such a
    // system is reported as a failure.
    ASSERT_NE(std::string(oem), narrow(message)) << "the OEM code page (" << GetOEMCP() << ") must differ from UTF-8";
    codeExeOnPath();
    env.emplace_back(L"FAKE_LAUNCHER_OEM", message);
    env.emplace_back(L"FAKE_LAUNCHER_STATUS", L"1");

    const SetupResult result = runSetupProgram();
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].text, installFailed + "exit status 1\n\nDetails:\n" + narrow(message));
}

// The package is opened sharing read access only, so that no other process
// writes or deletes it meanwhile; Windows checks share modes both ways, so
// a writer already there makes the open fail.
TEST(PackageWrite, SharesReadingOnly)
{
    ScratchDir dir(L"share");
    const std::wstring path = dir / L"quillvane-ai.vsix";
    const std::string bytes = "PK package";
    const std::span<const unsigned char> data(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    Win32Platform platform;
    // An empty error means that the write must succeed. A reader is compatible with sharing read
    // access, while a writer is not and must cause a sharing violation.
    const struct {
        const char* name;
        DWORD access;
        std::optional<std::string> error;
    } cases[] = {
        {"a reader", GENERIC_READ, std::nullopt},
        {"a writer", GENERIC_WRITE, "open " + narrow(path) + ": " + systemReason(platform, ERROR_SHARING_VIOLATION)},
    };
    for (const auto& c : cases) {
        writeFile(path, "old");
        // The other handle shares everything, so a refusal can come only from the share mode that
        // writeFile asks for.
        HANDLE other = CreateFileW(path.c_str(), c.access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE) << c.name;
        const std::optional<Error> error = platform.writeFile(narrow(path), data);
        // Closed before the content is read back, so this handle cannot affect the check.
        CloseHandle(other);
        EXPECT_EQ(error ? std::optional(error->message) : std::nullopt, c.error) << c.name;
        // On a sharing violation the old content must survive: the refused open may not have
        // truncated the file.
        EXPECT_EQ(readFile(path), c.error ? "old" : bytes) << c.name;
    }
}

// Arguments that cmd.exe would otherwise cut, expand or run. An embedded `"`
// is left out: cmd.exe needs it doubled, and CommandLineToArgvW then reads
// the pair as a quote that ends the quoted part; file names cannot hold one.
const std::vector<std::string> cmdHostileArgs = {"a&b",
                                                 "(x)",
                                                 "^caret",
                                                 "!PATH!",
                                                 "C:\\trailing\\",
                                                 "two words",
                                                 "",
                                                 "x|y<z>w",
                                                 "\xC3\xA9t\xC3\xA9",
                                                 "--install-extension"};

// The batch command line through the real cmd.exe, to a program that parses
// its own command line: what cmd.exe makes of the quoting, "%" included.
TEST_F(SetupE2E, BatchCommandLineSurvivesCmd)
{
    std::vector<std::string> args = cmdHostileArgs;
    // The percent cases are added to a copy, because the shared list also goes through a script,
    // where Wine's cmd.exe would expand them a second time.
    args.insert(args.end(), {"100%", "%PATH%", "%%", "a%cd%b"});
    // The program's own path has blanks, an ampersand and parentheses, so its quoting is tested
    // along with that of the arguments.
    const std::wstring program = root / L"bin & (x)\\fake_launcher.exe";
    copyFile(hostPath(fakeLauncherPath), program);
    std::vector<std::string> argv{narrow(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::optional<std::string> line = batchCommandLine(argv);
    ASSERT_TRUE(line);

    Win32Platform platform;
    // The block names the record folder and passes the system root along, so the child does not
    // depend on the other variables of the test process.
    const std::wstring block =
        environmentBlock({"FAKE_LAUNCHER_RECORD=" + narrow(record)}, platform.lookupEnv("SYSTEMROOT").value_or(""));
    // cmd.exe is named by its full path in the system folder, and the line built above is passed
    // as its complete command line.
    const ProcessRun run =
        platform.run(widen(platform.systemDirectory()) + L"\\cmd.exe", widen(line.value()), block, 60000);
    EXPECT_FALSE(run.startError);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::vector<std::string> got = recordedArgv();
    ASSERT_FALSE(got.empty());
    // The first recorded entry is the program itself. What remains must match in number and order
    // as well, so the empty argument has to arrive as an argument of its own.
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), args);
}

// The same arguments through a script launcher, which hands them on with %*.
TEST_F(SetupE2E, BatchArgumentsReachTheScriptUnchanged)
{
    const std::wstring script = installCodeCmd(root / L"bin & (x)");
    // runLauncher is called inside the test process and takes no environment, so the record folder
    // is passed through the process's own variables. Passing null afterwards deletes the variable,
    // so later tests in this process do not inherit it.
    SetEnvironmentVariableW(L"FAKE_LAUNCHER_RECORD", record.c_str());
    Win32Platform platform;
    std::vector<std::string> argv{narrow(script)};
    argv.insert(argv.end(), cmdHostileArgs.begin(), cmdHostileArgs.end());
    const LaunchResult result = runLauncher(platform, argv, 60);
    SetEnvironmentVariableW(L"FAKE_LAUNCHER_RECORD", nullptr);

    // Does not stop the test, so the recorded arguments are still compared and a failure shows
    // both the launcher's message and what got through.
    if (result.error)
        ADD_FAILURE() << result.error->message << "\n" << result.output;
    const std::vector<std::string> got = recordedArgv();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), cmdHostileArgs);
}

} // namespace
