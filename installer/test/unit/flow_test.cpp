/*
 * Drives runSetup from start to finish against a scripted platform, so no real file, process or
 * message box is involved. A test sets the environment, files and process results that
 * FakePlatform answers with, runs the flow once, then compares the ordered event list, the command
 * lines and the text of the box. The event list proves what happened and also what did not, such
 * as a write after a failed lock. Tests of one launcher start from withLauncher, tests of several
 * editors from withEditors, whose table also fixes the expected order.
 */
#include <gtest/gtest.h>

#include <map>

#include "launch.h"
#include "setup.h"
#include "utf.h"

namespace {

// Records what the flow asks of the system, in order, and answers from its
// fields.
class FakePlatform : public Platform {
  public:
    // Keys are matched exactly here, including case, so a test must use the spelling the flow asks
    // for.
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> files; // existing files and their contents
    std::string temp = R"(C:\Users\me\Temp)";
    // By default the lock is obtained. {false, error} means the wait failed, and {false, nullopt}
    // means another run still holds it.
    MutexLock lock{true, std::nullopt};
    // When set, writeFile returns it, but the attempted write still appears in events.
    std::optional<Error> writeError;
    // The default is a clean run: started, exit status 0, no output.
    ProcessRun installRun;
    // The values in order are the code of a failed start, an error while waiting, the exit status,
    // an error while reading the output, and the output. This default names the installed version,
    // so a test that changes nothing ends in success.
    ProcessRun listRun{std::nullopt, std::nullopt, 0, std::nullopt, "wrenfold.quillvane-ai@1.4.0\r\n"};
    // Answers for the runs of one launcher, by a text its command line holds.
    std::map<std::wstring, ProcessRun> installRuns, listRuns;

    // Lock, write, remove, run, box and unlock calls go in here as they happen. Lookups and reads
    // are left out, so tests do not depend on how often the flow searches.
    std::vector<std::string> events;
    // Holds the program of the latest run only, while commandLines and limits keep one item for
    // each run.
    std::wstring application;
    std::vector<std::wstring> commandLines;
    std::vector<std::uint32_t> limits;
    // The optionals keep a null pointer apart from an empty string.
    struct Box {
        std::optional<std::wstring> text, caption;
        std::uint32_t type;
    };
    std::vector<Box> boxes;

    std::optional<std::string> lookupEnv(const std::string& name) override
    {
        auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<std::string> environment() override { return {"A=1"}; }
    // A listed path is a file and any other path does not exist; nothing is reported as a
    // directory.
    std::optional<bool> isDirectory(const std::string& path) override
    {
        return files.contains(path) ? std::optional(false) : std::nullopt;
    }
    std::optional<FileIdentity> fileIdentity(const std::string&) override { return std::nullopt; }
    std::string tempDirectory() override { return temp; }
    std::string systemDirectory() override { return R"(C:\Windows\system32)"; }
    // Name and wait time become part of the event, so the expected lock string checks both.
    MutexLock lockMutex(const std::string& name, std::uint32_t waitMilliseconds) override
    {
        events.push_back("lock " + name + " " + std::to_string(waitMilliseconds));
        return lock;
    }
    void unlockMutex() override { events.emplace_back("unlock"); }
    // The contents go into the event, which shows that the package arrives unchanged. The file is
    // not added to files, so a later readFile would not find it.
    std::optional<Error> writeFile(const std::string& path, std::span<const unsigned char> data) override
    {
        events.push_back("write " + path + " " + std::string(data.begin(), data.end()));
        return writeError;
    }
    void removeFile(const std::string& path) override { events.push_back("remove " + path); }
    // A file of exactly limit bytes is still returned; one byte more gives an error, as a missing
    // file does.
    FileRead readFile(const std::string& path, std::size_t limit) override
    {
        auto it = files.find(path);
        if (it == files.end() || it->second.size() > limit)
            return {"", Error{"read " + path + ": no"}};
        return {it->second, std::nullopt};
    }
    std::vector<std::string> subfolders(const std::string&) override { return {}; }
    std::optional<std::uint64_t> modifiedTime(const std::string&) override { return std::nullopt; }
    ProcessRun run(const std::wstring& app, const std::wstring& line, const std::wstring&,
                   std::uint32_t limitMilliseconds) override
    {
        application = app;
        commandLines.push_back(line);
        limits.push_back(limitMilliseconds);
        // The command line alone tells the two kinds of run apart, also when it is wrapped for
        // cmd.exe.
        const bool listing = line.find(L"--list-extensions") != std::wstring::npos;
        events.emplace_back(listing ? "list" : "install");
        // The first key found in the command line wins, in map order, so a key must occur in one
        // launcher's lines only. Without a match the shared listRun or installRun answers.
        for (const auto& [key, answer] : listing ? listRuns : installRuns)
            if (line.find(key) != std::wstring::npos)
                return answer;
        return listing ? listRun : installRun;
    }
    // Marks each byte above ASCII, so that the tests see which decoding ran.
    std::string fromOemCodePage(std::string_view bytes) override
    {
        std::string text;
        // The byte 0x82 becomes "<oem 130>", while ASCII passes through. The unsigned type
        // matters: a signed char would make 0x82 negative and count as below 0x80.
        for (unsigned char c : bytes)
            text += c < 0x80 ? std::string(1, static_cast<char>(c)) : "<oem " + std::to_string(c) + ">";
        return text;
    }
    std::optional<std::string> systemMessage(std::uint32_t code) override
    {
        // Ends in CR LF as system texts do, so an expected "reason 2" also shows that the flow
        // trims it.
        return "reason " + std::to_string(code) + "\r\n";
    }
    // Copies the texts, because the pointers need not outlive the call.
    void messageBox(const std::wstring* text, const std::wstring* caption, std::uint32_t type) override
    {
        events.emplace_back("box");
        boxes.push_back(
            {text ? std::optional(*text) : std::nullopt, caption ? std::optional(*caption) : std::nullopt, type});
    }
};

const std::string package = "PK-package-bytes";
const std::string codeExe = R"(C:\Program Files\Microsoft VS Code\Code.exe)";
// The fake's default temp folder joined with the package's file name; a test that changes temp
// cannot use this constant.
const std::string tempFile = R"(C:\Users\me\Temp\quillvane-ai-1.4.0.vsix)";
// The expected event of lockMutex: the mutex name and a wait of 3000 ms.
const std::string lock = R"(lock Local\Wrenfold.QuillVaneAI.Setup 3000)";
const std::string installFailed = "Failed to install extension into VS Code:\n";
// Built from the constants above, so it must stay below them: globals in one source file are
// initialised in order. The same sequence holds whether or not the listing confirms the install.
const std::vector<std::string> fullRun = {
    lock, "write " + tempFile + " " + package, "install", "list", "box", "remove " + tempFile, "unlock"};

// The flow takes the package as bytes, so the text is viewed as unsigned char without a copy. The
// constant outlives the call.
void run(FakePlatform& platform)
{
    runSetup(platform, {reinterpret_cast<const unsigned char*>(package.data()), package.size()});
}

// Throws when the text cannot be converted, so a malformed expectation ends the test instead of
// comparing as empty.
std::wstring wide(const std::string& text) { return toUtf16(text).value(); }

// One system-wide Code.exe, which is started directly rather than through cmd.exe.
FakePlatform withLauncher()
{
    FakePlatform platform;
    platform.env["ProgramFiles"] = R"(C:\Program Files)";
    platform.files = {{codeExe, ""}};
    return platform;
}

TEST(SetupFlow, NoLauncherShowsOnlyTheNotFoundBox)
{
    FakePlatform platform;
    run(platform);
    // The lock is taken before the search and released after the box. With no launcher found, the
    // package is not written, so there is nothing to remove.
    EXPECT_EQ(platform.events, (std::vector<std::string>{lock, "box", "unlock"}));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup");
    EXPECT_EQ(platform.boxes[0].type, 0x10u);
    EXPECT_EQ(platform.boxes[0].text, L"Visual Studio Code was not found on your computer.\n\nPlease install VS Code "
                                      L"from https://code.visualstudio.com/download and re-run this setup.");
}

TEST(SetupFlow, SuccessInstallsListsThenRemovesAfterTheBox)
{
    FakePlatform platform = withLauncher();
    run(platform);
    // The file is removed before the unlock, so a second run waiting for the lock cannot have its
    // own copy deleted by this one.
    EXPECT_EQ(platform.events, fullRun);
    EXPECT_EQ(platform.application, wide(codeExe));
    // The launcher's path has spaces and is quoted; the temporary file's path has none and stays
    // bare. The batch test below covers a path that needs quotes for another reason.
    EXPECT_EQ(platform.commandLines,
              (std::vector<std::wstring>{wide("\"" + codeExe + "\" --install-extension " + tempFile + " --force"),
                                         wide("\"" + codeExe + "\" --list-extensions --show-versions")}));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup");
    EXPECT_EQ(platform.boxes[0].type, 0x40u);
    EXPECT_EQ(platform.boxes[0].text,
              L"\U0001F389 Success!\n\nQuillVane AI Extension v1.4.0 has been successfully installed into Visual "
              L"Studio Code!\n\nYou can now open VS Code to use the AST Reachability Slicer, zero-token Mermaid "
              L"visualizer, and local MCP server.");
}

TEST(SetupFlow, BatchLauncherRunsThroughCmd)
{
    FakePlatform platform;
    platform.env["LOCALAPPDATA"] = R"(C:\Users\Tom&Jerry\AppData\Local)";
    const std::string script = R"(C:\Users\Tom&Jerry\AppData\Local\Programs\Microsoft VS Code\bin\code.cmd)";
    platform.files = {{script, ""}};
    // The "&" would split the command in cmd.exe, so this path must be quoted although it has no
    // space.
    platform.temp = R"(C:\Users\Tom&Jerry\Temp)";
    run(platform);
    // The full path comes from systemDirectory, so no search path decides which cmd.exe runs. The
    // command line still begins with the short name.
    EXPECT_EQ(platform.application, L"C:\\Windows\\system32\\cmd.exe");
    // With /c, cmd.exe strips the outer pair of quotes and leaves the inner ones around the paths.
    // /d skips AutoRun commands, and /v:OFF keeps "!" in a path literal.
    EXPECT_EQ(platform.commandLines,
              (std::vector<std::wstring>{
                  wide("cmd.exe /e:ON /v:OFF /d /c \"\"" + script +
                       "\" --install-extension \"C:\\Users\\Tom&Jerry\\Temp\\"
                       "quillvane-ai-1.4.0.vsix\" --force\""),
                  wide("cmd.exe /e:ON /v:OFF /d /c \"\"" + script + "\" --list-extensions --show-versions\"")}));
}

TEST(SetupFlow, FailedWriteReportsAndNeitherRunsNorRemoves)
{
    FakePlatform platform = withLauncher();
    platform.writeError = Error{"open " + tempFile + ": is a directory"};
    run(platform);
    // The attempt is recorded, but no install, list or remove follows. The lock is still released
    // after the box.
    EXPECT_EQ(platform.events, (std::vector<std::string>{lock, "write " + tempFile + " " + package, "box", "unlock"}));
    EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error");
    EXPECT_EQ(platform.boxes[0].type, 0x10u);
    EXPECT_EQ(platform.boxes[0].text,
              wide("Failed to prepare installation package:\nopen " + tempFile + ": is a directory"));
}

// The bare file name would put the package into the current folder.
TEST(SetupFlow, NoTemporaryFolderIsAWriteFailureAndWritesNothing)
{
    FakePlatform platform = withLauncher();
    platform.temp = "";
    run(platform);
    // There is no write event at all, so the failure is found before the platform is asked to
    // write.
    EXPECT_EQ(platform.events, (std::vector<std::string>{lock, "box", "unlock"}));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error");
    EXPECT_EQ(platform.boxes[0].type, 0x10u);
    EXPECT_EQ(platform.boxes[0].text, L"Failed to prepare installation package:\nopen quillvane-ai-1.4.0.vsix: "
                                      L"the system gave no temporary folder");
}

TEST(SetupFlow, UnavailableLockStopsBeforeAnything)
{
    FakePlatform platform = withLauncher();
    platform.lock = {false, Error{"WaitForSingleObject: reason 6"}};
    run(platform);
    // No unlock follows, since the lock was never obtained.
    EXPECT_EQ(platform.events, (std::vector<std::string>{lock, "box"}));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error");
    EXPECT_EQ(platform.boxes[0].type, 0x10u);
    EXPECT_EQ(platform.boxes[0].text, L"Failed to prepare installation package:\nWaitForSingleObject: reason 6");
}

// A first run still holding the lock after the wait: say so and touch
// nothing, neither the package file nor the launcher.
TEST(SetupFlow, RunStillGoingSaysSoAndDoesNothingElse)
{
    FakePlatform platform = withLauncher();
    // No error beside the missing lock means that the wait ran out, which is shown as information
    // (0x40) and not as a failure (0x10).
    platform.lock = {false, std::nullopt};
    run(platform);
    EXPECT_EQ(platform.events, (std::vector<std::string>{lock, "box"}));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup");
    EXPECT_EQ(platform.boxes[0].type, 0x40u);
    EXPECT_EQ(platform.boxes[0].text, L"QuillVane AI Setup is already running.");
}

TEST(SetupFlow, InstallFailuresAreWordedAndNotFollowedByAListing)
{
    // Each row gives the outcome of the install run and the text expected after the common
    // heading. Two rows fix the precedence: exit status 3 hides a read error, but a read error
    // after status 0 is itself the failure. "Details:" stays even when there was no output.
    const struct {
        const char* name;
        ProcessRun run;
        std::string text;
    } cases[] = {
        {"exit status 1 with output",
         {std::nullopt, std::nullopt, 1, std::nullopt, "bad package\n"},
         "exit status 1\n\nDetails:\nbad package\n"},
        {"crash code in hex",
         {std::nullopt, std::nullopt, 0xC0000005, std::nullopt, ""},
         "exit status 0xc0000005\n\nDetails:\n"},
        {"cannot start", {2, std::nullopt, 0, std::nullopt, ""}, "fork/exec " + codeExe + ": reason 2\n\nDetails:\n"},
        {"wait failed",
         {std::nullopt, Error{"WaitForSingleObject: reason 6"}, 0, std::nullopt, "partial"},
         "WaitForSingleObject: reason 6\n\nDetails:\npartial"},
        {"exit status wins over a read error",
         {std::nullopt, std::nullopt, 3, Error{"ReadFile: r"}, "x"},
         "exit status 3\n\nDetails:\nx"},
        {"read error after a clean exit",
         {std::nullopt, std::nullopt, 0, Error{"ReadFile: reason 109"}, "x"},
         "ReadFile: reason 109\n\nDetails:\nx"},
    };
    // There is no "list" event: a failed install is final for that launcher. The package is still
    // removed and the lock released.
    const std::vector<std::string> events{
        lock, "write " + tempFile + " " + package, "install", "box", "remove " + tempFile, "unlock"};
    for (const auto& c : cases) {
        // A new platform for each row keeps events and boxes from adding up across cases.
        FakePlatform platform = withLauncher();
        platform.installRun = c.run;
        run(platform);
        EXPECT_EQ(platform.events, events) << c.name;
        ASSERT_EQ(platform.boxes.size(), 1u) << c.name;
        EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error") << c.name;
        EXPECT_EQ(platform.boxes[0].type, 0x10u) << c.name;
        EXPECT_EQ(platform.boxes[0].text, wide(installFailed + c.text)) << c.name;
    }
}

// A clean install run is believed only when the listing names the version.
// When it does not, the box shows the install output and, of the listing,
// only the lines about our extension.
TEST(SetupFlow, ListingDecidesAfterACleanInstall)
{
    // notListed is the reason line of the box, while notInList takes the place of the listing when
    // none of its lines concern the extension.
    const std::string notListed = "the editor did not list wrenfold.quillvane-ai@1.4.0 after installing it";
    const std::string notInList = "wrenfold.quillvane-ai is not in the editor's list of extensions.\n";
    // An empty {} as list is a listing run that ended cleanly and printed nothing. A failed
    // listing differs from an unconfirmed one: its whole output is shown, other extensions
    // included, and naming the right version does not rescue it. Rows whose install output lacks a
    // final line end check that one is added before the listing's text, but none is added when
    // there is no install output.
    const struct {
        const char* name;
        std::string install;
        ProcessRun list;
        std::optional<std::string> failure; // nullopt: the success box
    } cases[] = {
        {"listed",
         "installed\n",
         {std::nullopt, std::nullopt, 0, std::nullopt, "a.b@1.0.0\nwrenfold.quillvane-ai@1.4.0\n"},
         std::nullopt},
        {"listed as older builds print it",
         "installed\n",
         {std::nullopt, std::nullopt, 0, std::nullopt, "Wrenfold.quillvane-ai@1.4.0"},
         std::nullopt},
        {"only other extensions",
         "installed\n",
         {std::nullopt, std::nullopt, 0, std::nullopt, "a.b@1.0.0\nc.d@2.0.0\n"},
         notListed + "\n\nDetails:\ninstalled\n" + notInList},
        {"an older version among others",
         "installed\n",
         {std::nullopt, std::nullopt, 0, std::nullopt, "a.b@1.0.0\r\nWrenfold.QuillVane-AI@1.3.0\r\nc.d@2.0.0\r\n"},
         notListed + "\n\nDetails:\ninstalled\nWrenfold.QuillVane-AI@1.3.0\n"},
        {"each line about ours, in order",
         "installed\n",
         {std::nullopt, std::nullopt, 0, std::nullopt,
          "wrenfold.quillvane-ai@1.3.0\na.b@1.0.0\nExtension 'wrenfold.quillvane-ai' is disabled"},
         notListed + "\n\nDetails:\ninstalled\nwrenfold.quillvane-ai@1.3.0\nExtension 'wrenfold.quillvane-ai' is "
                     "disabled\n"},
        {"a look-alike is another extension",
         "installed\n",
         {std::nullopt, std::nullopt, 0, std::nullopt,
          "wrenfold.quillvane-ai-nightly@2.0.0\nx.wrenfold.quillvane-ai\n"},
         notListed + "\n\nDetails:\ninstalled\n" + notInList},
        {"empty listing", "installed\n", {}, notListed + "\n\nDetails:\ninstalled\n" + notInList},
        {"install output without a final line end",
         "installed",
         {},
         notListed + "\n\nDetails:\ninstalled\n" + notInList},
        {"no install output", "", {}, notListed + "\n\nDetails:\n" + notInList},
        {"listing fails, even naming the version",
         "installed\n",
         {std::nullopt, std::nullopt, 1, std::nullopt, "a.b@1.0.0\nwrenfold.quillvane-ai@1.4.0\n"},
         "the editor could not list its extensions after installing: exit status 1\n\nDetails:\ninstalled\n"
         "a.b@1.0.0\nwrenfold.quillvane-ai@1.4.0\n"},
        {"listing fails after install output without a final line end",
         "installed",
         {std::nullopt, std::nullopt, 2, std::nullopt, "Cannot list\n"},
         "the editor could not list its extensions after installing: exit status 2\n\nDetails:\ninstalled\n"
         "Cannot list\n"},
        {"listing cannot start",
         "installed\n",
         {5, std::nullopt, 0, std::nullopt, ""},
         "the editor could not list its extensions after installing: fork/exec " + codeExe +
             ": reason 5\n\nDetails:\ninstalled\n"},
        {"listing cannot be waited for",
         "installed\n",
         {std::nullopt, Error{"GetExitCodeProcess: reason 6"}, 0, std::nullopt, "x"},
         "the editor could not list its extensions after installing: GetExitCodeProcess: reason 6\n\nDetails:\n"
         "installed\nx"},
        {"listing's output cannot be read to the end",
         "installed\n",
         {std::nullopt, std::nullopt, 0, Error{"ReadFile: reason 109"}, "wrenfold.quillvane-ai@1.4.0\n"},
         "the editor could not list its extensions after installing: ReadFile: reason 109\n\nDetails:\ninstalled\n"
         "wrenfold.quillvane-ai@1.4.0\n"},
    };
    for (const auto& c : cases) {
        FakePlatform platform = withLauncher();
        // Only the output changes; the install run itself stays clean, so the listing is reached
        // in each case.
        platform.installRun.output = c.install;
        platform.listRun = c.list;
        run(platform);
        // Success and failure share one sequence, so an unconfirmed install also ends with removal
        // and unlock.
        EXPECT_EQ(platform.events, fullRun) << c.name;
        ASSERT_EQ(platform.boxes.size(), 1u) << c.name;
        // A success box is checked by type and caption only, as its full text is covered by the
        // success test above.
        if (!c.failure) {
            EXPECT_EQ(platform.boxes[0].type, 0x40u) << c.name;
            EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup") << c.name;
            continue;
        }
        EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error") << c.name;
        EXPECT_EQ(platform.boxes[0].type, 0x10u) << c.name;
        EXPECT_EQ(platform.boxes[0].text, wide(installFailed + *c.failure)) << c.name;
    }
}

// Each run's output is made text on its own: UTF-8 when it is valid, else
// the OEM code page; NUL never cuts the box text. A failed listing shows
// both outputs whole.
TEST(SetupFlow, OutputIsShownAsText)
{
    // Strings with a NUL carry an explicit length, because a literal would otherwise end at the
    // first one. The expected details are wide already, as the replaced NUL shows up as U+FFFD.
    const struct {
        const char* name;
        std::string install, list;
        std::wstring details;
    } cases[] = {
        {"UTF-8 kept", "caf\xC3\xA9\n", "", L"caf\u00e9\n"},
        {"NUL becomes U+FFFD", std::string("a\0b\n", 4), std::string("\0", 1), L"a\uFFFDb\n\uFFFD"},
        {"not UTF-8: OEM code page", "caf\x82\n", "", L"caf<oem 130>\n"},
        {"OEM text with NUL", std::string("\x82\0", 2), "", L"<oem 130>\uFFFD"},
        {"each run decoded on its own", "caf\x82\n", "caf\xC3\xA9\n", L"caf<oem 130>\ncaf\u00e9\n"},
    };
    for (const auto& c : cases) {
        FakePlatform platform = withLauncher();
        platform.installRun.output = c.install;
        // Exit status 1 makes the listing fail, which brings both outputs into the box so that
        // their decoding can be compared.
        platform.listRun = {std::nullopt, std::nullopt, 1, std::nullopt, c.list};
        run(platform);
        ASSERT_EQ(platform.boxes.size(), 1u) << c.name;
        EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error") << c.name;
        EXPECT_EQ(platform.boxes[0].text,
                  wide(installFailed +
                       "the editor could not list its extensions after installing: exit status 1\n\nDetails:\n") +
                      c.details)
            << c.name;
    }
}

// Each editor installed system-wide, as its installer lays it out.
struct Installed {
    // The application name, used by tests to pick an editor and written into its product.json.
    const char* app;
    std::string launcher;
    std::wstring key; // a text of its command lines and no other's
};
// The order is that of the expected runs and box texts, and tests refer to rows by index. Keys
// must stay distinct: "Microsoft VS Code\bin" does not occur in the Insiders path, where "
// Insiders" stands before "\bin".
const Installed installs[] = {
    {"code", R"(C:\Program Files\Microsoft VS Code\bin\code.cmd)", L"Microsoft VS Code\\bin"},
    {"code-insiders", R"(C:\Program Files\Microsoft VS Code Insiders\bin\code-insiders.cmd)", L"Insiders\\bin"},
    {"cursor", R"(C:\Program Files\cursor\resources\app\bin\cursor.cmd)", L"cursor\\resources"},
    {"windsurf", R"(C:\Program Files\Windsurf\bin\windsurf.cmd)", L"Windsurf\\bin"},
    {"codium", R"(C:\Program Files\VSCodium\bin\codium.cmd)", L"VSCodium\\bin"},
};

// Lays out the chosen editors as files of the fake. The order of apps has no effect, since the
// loop follows the table and files is a sorted map; tests use this to show that the flow sets the
// order.
FakePlatform withEditors(const std::vector<std::string>& apps)
{
    FakePlatform platform;
    platform.env["ProgramFiles"] = R"(C:\Program Files)";
    for (const Installed& editor : installs) {
        if (std::find(apps.begin(), apps.end(), editor.app) == apps.end())
            continue;
        platform.files[editor.launcher] = "";
        // bin\x.cmd keeps it in ..\resources\app; resources\app\bin\x.cmd in ..
        const std::string folder = editor.launcher.substr(0, editor.launcher.rfind('\\'));
        // For "...\Microsoft VS Code\bin" the parent is "...\Microsoft VS Code", and
        // "\resources\app" is added. For Cursor the parent already is "...\resources\app", so only
        // the file name follows.
        const std::string parent = folder.substr(0, folder.rfind('\\'));
        platform.files[parent + (folder.ends_with("app\\bin") ? "" : "\\resources\\app") + "\\product.json"] =
            std::string(R"({"applicationName":")") + editor.app + "\"}";
    }
    return platform;
}

const std::string successTail =
    " to use the AST Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.";

TEST(SetupFlow, EveryEditorFoundGetsThePackageOnceWritten)
{
    // Given in another order than the table, so the expected sequence cannot come from this list.
    FakePlatform platform = withEditors({"codium", "cursor", "code"});
    run(platform);
    // One write serves three install and list pairs, and a single box reports them all. Removal
    // has to wait for the last editor, since each install reads the same file.
    EXPECT_EQ(platform.events,
              (std::vector<std::string>{lock, "write " + tempFile + " " + package, "install", "list", "install", "list",
                                        "install", "list", "box", "remove " + tempFile, "unlock"}));
    // Must be an ASSERT, because the loop indexes six items. Runs 0 and 1 belong to row 0, runs 2
    // and 3 to row 2, and runs 4 and 5 to row 4.
    ASSERT_EQ(platform.commandLines.size(), 6u);
    // In table order: VS Code, Cursor, VSCodium.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NE(platform.commandLines[i].find(installs[i < 2 ? 0 : i < 4 ? 2 : 4].key), std::wstring::npos) << i;
    // The limit applies to each run separately, in milliseconds, and is not shared between
    // editors.
    EXPECT_EQ(platform.limits, std::vector<std::uint32_t>(6, launchLimitSeconds * 1000));
}

TEST(SetupFlow, SuccessNamesTheEditors)
{
    // names is the list in the success sentence, with commas and a final "and". open is the name
    // in the closing hint: a single editor may have a shorter one there, and two or more become
    // "any of them". The third row also shows that the order given does not matter.
    const struct {
        std::vector<std::string> apps;
        std::string names, open;
    } cases[] = {
        {{"code"}, "Visual Studio Code", "VS Code"},
        {{"code-insiders"}, "Visual Studio Code - Insiders", "VS Code Insiders"},
        {{"cursor"}, "Cursor", "Cursor"},
        {{"windsurf"}, "Windsurf", "Windsurf"},
        {{"codium"}, "VSCodium", "VSCodium"},
        {{"code", "cursor"}, "Visual Studio Code and Cursor", "any of them"},
        {{"cursor", "windsurf", "code"}, "Visual Studio Code, Cursor and Windsurf", "any of them"},
        {{"code", "code-insiders", "cursor", "windsurf", "codium"},
         "Visual Studio Code, Visual Studio Code - Insiders, Cursor, Windsurf and VSCodium",
         "any of them"},
    };
    for (const auto& c : cases) {
        FakePlatform platform = withEditors(c.apps);
        run(platform);
        ASSERT_EQ(platform.boxes.size(), 1u) << c.names;
        EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup") << c.names;
        EXPECT_EQ(platform.boxes[0].type, 0x40u) << c.names;
        EXPECT_EQ(platform.boxes[0].text,
                  wide("\U0001F389 Success!\n\nQuillVane AI Extension v1.4.0 has been successfully installed into " +
                       c.names + "!\n\nYou can now open " + c.open + successTail))
            << c.names;
    }
}

// A failure names its editor; when others got the package, a first line
// says so; blocks stand one empty line apart, whatever line breaks the
// launchers printed last.
TEST(SetupFlow, FailuresNameTheirEditors)
{
    // The output ends in surplus line breaks on purpose: they must vanish where blocks are joined
    // and stay when a single failure is shown alone.
    const ProcessRun failed{std::nullopt, std::nullopt, 1, std::nullopt, "bad package\r\n\n"};
    const ProcessRun unlisted{std::nullopt, std::nullopt, 0, std::nullopt, "a.b@1.0.0\n"};
    const std::string cursorFailed = "Failed to install extension into Cursor:\nexit status 1\n\nDetails:\nbad package";
    // The breaks after "bad package" stand inside the block here, before the line about the
    // listing, so they are kept. Only the end of the block is trimmed.
    const std::string windsurfUnlisted =
        "Failed to install extension into Windsurf:\nthe editor did not list wrenfold.quillvane-ai@1.4.0 after "
        "installing it\n\nDetails:\nbad package\r\n\nwrenfold.quillvane-ai is not in the editor's list of extensions.";
    // The maps hold answers only for launchers that should behave differently; the others fall
    // back to the clean install and the confirming list. In the second row Cursor fails in the
    // install and Windsurf in the listing, so both kinds of failure meet in one box.
    const struct {
        const char* name;
        std::vector<std::string> apps;
        std::map<std::wstring, ProcessRun> installRuns, listRuns;
        std::string text;
    } cases[] = {
        {"one of two fails",
         {"code", "cursor"},
         {{L"cursor\\resources", failed}},
         {},
         "QuillVane AI Extension v1.4.0 was installed into Visual Studio Code.\n\n" + cursorFailed},
        {"two of three fail, in table order",
         {"windsurf", "cursor", "code"},
         {{L"cursor\\resources", failed},
          {L"Windsurf\\bin", {std::nullopt, std::nullopt, 0, std::nullopt, "bad package\r\n\n"}}},
         {{L"Windsurf\\bin", unlisted}},
         "QuillVane AI Extension v1.4.0 was installed into Visual Studio Code.\n\n" + cursorFailed + "\n\n" +
             windsurfUnlisted},
        {"all fail",
         {"cursor", "code"},
         {{L"cursor\\resources", failed}, {L"Microsoft VS Code\\bin", failed}},
         {},
         "Failed to install extension into VS Code:\nexit status 1\n\nDetails:\nbad package\n\n" + cursorFailed},
        {"one fails alone: exactly the single failure's text, Details unchanged",
         {"cursor"},
         {{L"cursor\\resources", failed}},
         {},
         cursorFailed + "\r\n\n"},
        {"VS Code alone fails: the text the program has always shown",
         {"code"},
         {{L"Microsoft VS Code\\bin", failed}},
         {},
         "Failed to install extension into VS Code:\nexit status 1\n\nDetails:\nbad package\r\n\n"},
    };
    for (const auto& c : cases) {
        FakePlatform platform = withEditors(c.apps);
        platform.installRuns = c.installRuns;
        platform.listRuns = c.listRuns;
        run(platform);
        ASSERT_EQ(platform.boxes.size(), 1u) << c.name;
        EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error") << c.name;
        EXPECT_EQ(platform.boxes[0].type, 0x10u) << c.name;
        EXPECT_EQ(platform.boxes[0].text, wide(c.text)) << c.name;
        // The number of runs differs between rows, so only the last two events are compared:
        // whatever failed, the file goes first and then the lock.
        EXPECT_EQ(platform.events.back(), "unlock") << c.name;
        EXPECT_EQ(platform.events[platform.events.size() - 2], "remove " + tempFile) << c.name;
    }
}

// A launcher that does not finish is ended at the limit; what it printed
// meanwhile is its Details, and the next editor still gets its turn.
TEST(SetupFlow, LauncherPastTheLimit)
{
    FakePlatform platform = withEditors({"code", "windsurf"});
    // The exit status keeps its default, so timedOut alone has to make this run a failure.
    ProcessRun hung;
    hung.timedOut = true;
    hung.output = "Opening a window\n";
    platform.installRuns = {{L"Microsoft VS Code\\bin", hung}};
    run(platform);
    ASSERT_EQ(platform.boxes.size(), 1u);
    // The success line comes first although Windsurf ran second. The final line break of the
    // output is trimmed, since this box has more than one part.
    EXPECT_EQ(platform.boxes[0].text,
              wide("QuillVane AI Extension v1.4.0 was installed into Windsurf.\n\nFailed to install extension into "
                   "VS Code:\nthe editor's launcher did not finish within " +
                   durationText(launchLimitSeconds) + "\n\nDetails:\nOpening a window"));
    // Three runs: the install of VS Code, which gets no listing after the timeout, then the
    // install and the listing of Windsurf.
    EXPECT_EQ(platform.limits, std::vector<std::uint32_t>(3, launchLimitSeconds * 1000));
}

TEST(DurationText, AsTheUserReadsIt)
{
    // Whole minutes are shown as minutes, so 300 gives "5 minutes", while 90 is not a multiple of
    // 60 and stays in seconds. A count of one takes the singular in both units.
    EXPECT_EQ(durationText(300), "5 minutes");
    EXPECT_EQ(durationText(60), "1 minute");
    EXPECT_EQ(durationText(90), "90 seconds");
    EXPECT_EQ(durationText(15), "15 seconds");
    EXPECT_EQ(durationText(1), "1 second");
}

} // namespace
