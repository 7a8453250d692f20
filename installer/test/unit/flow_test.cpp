#include <gtest/gtest.h>

#include <map>

#include "setup.h"
#include "utf.h"

namespace {

// Records what the flow asks of the system, in order, and answers from its
// fields.
class FakePlatform : public Platform {
public:
    std::map<std::string, std::string> env;
    std::vector<std::string> files; // existing entries
    std::string temp = R"(C:\Users\me\Temp)";
    std::optional<Error> writeError;
    ProcessRun runResult;

    std::vector<std::string> events;
    std::wstring application, commandLine;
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
    std::optional<bool> isDirectory(const std::string& path) override
    {
        return std::find(files.begin(), files.end(), path) != files.end() ? std::optional(false) : std::nullopt;
    }
    std::optional<FileIdentity> fileIdentity(const std::string&) override { return std::nullopt; }
    std::string tempDirectory() override { return temp; }
    std::string systemDirectory() override { return R"(C:\Windows\system32)"; }
    std::optional<Error> writeFile(const std::string& path, std::span<const unsigned char> data) override
    {
        events.push_back("write " + path + " " + std::string(data.begin(), data.end()));
        return writeError;
    }
    void removeFile(const std::string& path) override { events.push_back("remove " + path); }
    ProcessRun run(const std::wstring& app, const std::wstring& line, const std::wstring&) override
    {
        application = app;
        commandLine = line;
        events.emplace_back("run");
        return runResult;
    }
    std::optional<std::string> systemMessage(std::uint32_t code) override
    {
        return "reason " + std::to_string(code) + "\r\n";
    }
    void messageBox(const std::wstring* text, const std::wstring* caption, std::uint32_t type) override
    {
        events.emplace_back("box");
        boxes.push_back({text ? std::optional(*text) : std::nullopt, caption ? std::optional(*caption) : std::nullopt,
                         type});
    }
};

const std::string package = "PK-package-bytes";
const std::string codeExe = R"(C:\Program Files\Microsoft VS Code\Code.exe)";
const std::string tempFile = R"(C:\Users\me\Temp\quillvane-ai-1.4.0.vsix)";

void run(FakePlatform& platform)
{
    runSetup(platform, {reinterpret_cast<const unsigned char*>(package.data()), package.size()});
}

std::wstring wide(const std::string& text) { return toUtf16(text).value(); }

FakePlatform withLauncher()
{
    FakePlatform platform;
    platform.env["ProgramFiles"] = R"(C:\Program Files)";
    platform.files = {codeExe};
    return platform;
}

TEST(SetupFlow, NoLauncherShowsOnlyTheNotFoundBox)
{
    FakePlatform platform;
    run(platform);
    EXPECT_EQ(platform.events, std::vector<std::string>{"box"});
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup");
    EXPECT_EQ(platform.boxes[0].type, 0x10u);
    EXPECT_EQ(platform.boxes[0].text, L"Visual Studio Code was not found on your computer.\n\nPlease install VS Code "
                                      L"from https://code.visualstudio.com/download and re-run this setup.");
}

TEST(SetupFlow, SuccessInstallsThenRemovesAfterTheBox)
{
    FakePlatform platform = withLauncher();
    run(platform);
    EXPECT_EQ(platform.events,
              (std::vector<std::string>{"write " + tempFile + " " + package, "run", "box", "remove " + tempFile}));
    EXPECT_EQ(platform.application, wide(codeExe));
    EXPECT_EQ(platform.commandLine, wide("\"" + codeExe + "\" --install-extension " + tempFile + " --force"));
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
    platform.files = {script};
    platform.temp = R"(C:\Users\Tom&Jerry\Temp)";
    run(platform);
    EXPECT_EQ(platform.application, L"C:\\Windows\\system32\\cmd.exe");
    EXPECT_EQ(platform.commandLine, wide("cmd.exe /e:ON /v:OFF /d /c \"\"" + script +
                                         "\" --install-extension \"C:\\Users\\Tom&Jerry\\Temp\\"
                                         "quillvane-ai-1.4.0.vsix\" --force\""));
}

TEST(SetupFlow, FailedWriteReportsAndNeitherRunsNorRemoves)
{
    FakePlatform platform = withLauncher();
    platform.writeError = Error{"open " + tempFile + ": is a directory"};
    run(platform);
    EXPECT_EQ(platform.events, (std::vector<std::string>{"write " + tempFile + " " + package, "box"}));
    EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error");
    EXPECT_EQ(platform.boxes[0].type, 0x10u);
    EXPECT_EQ(platform.boxes[0].text, wide("Failed to prepare installation package:\nopen " + tempFile +
                                           ": is a directory"));
}

TEST(SetupFlow, LauncherFailuresAreWordedAndTheFileRemovedAfterTheBox)
{
    const struct {
        const char* name;
        ProcessRun run;
        std::string text;
    } cases[] = {
        {"exit status 1 with output", {std::nullopt, std::nullopt, 1, std::nullopt, "bad package\n"},
         "exit status 1\n\nDetails:\nbad package\n"},
        {"crash code in hex", {std::nullopt, std::nullopt, 0xC0000005, std::nullopt, ""},
         "exit status 0xc0000005\n\nDetails:\n"},
        {"cannot start", {2, std::nullopt, 0, std::nullopt, ""}, "fork/exec " + codeExe + ": reason 2\n\nDetails:\n"},
        {"wait failed", {std::nullopt, Error{"WaitForSingleObject: reason 6"}, 0, std::nullopt, "partial"},
         "WaitForSingleObject: reason 6\n\nDetails:\npartial"},
        {"exit status wins over a read error", {std::nullopt, std::nullopt, 3, Error{"ReadFile: r"}, "x"},
         "exit status 3\n\nDetails:\nx"},
        {"read error after a clean exit", {std::nullopt, std::nullopt, 0, Error{"ReadFile: reason 109"}, "x"},
         "ReadFile: reason 109\n\nDetails:\nx"},
    };
    const std::vector<std::string> events{"write " + tempFile + " " + package, "run", "box", "remove " + tempFile};
    for (const auto& c : cases) {
        FakePlatform platform = withLauncher();
        platform.runResult = c.run;
        run(platform);
        EXPECT_EQ(platform.events, events)
            << c.name;
        ASSERT_EQ(platform.boxes.size(), 1u) << c.name;
        EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error") << c.name;
        EXPECT_EQ(platform.boxes[0].type, 0x10u) << c.name;
        EXPECT_EQ(platform.boxes[0].text, wide("Failed to install extension into VS Code:\n" + c.text)) << c.name;
    }
}

TEST(SetupFlow, OutputWithNulGivesAnEmptyBody)
{
    FakePlatform platform = withLauncher();
    platform.runResult.exitCode = 1;
    platform.runResult.output = std::string("a\0b", 3);
    run(platform);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, std::nullopt);
    EXPECT_EQ(platform.boxes[0].caption, L"QuillVane AI Setup Error");
    EXPECT_EQ(platform.boxes[0].type, 0x10u);
    EXPECT_EQ(platform.events.back(), "remove " + tempFile);
}

TEST(SetupFlow, NoTemporaryFolderLeavesTheBareName)
{
    FakePlatform platform = withLauncher();
    platform.temp = "";
    run(platform);
    EXPECT_EQ(platform.events.front(), "write quillvane-ai-1.4.0.vsix " + package);
}

} // namespace
