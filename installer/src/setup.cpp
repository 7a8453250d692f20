#include "setup.h"

#include "launch.h"
#include "locate.h"
#include "notify.h"
#include "version.h"
#include "winpath.h"

namespace {

const std::string caption = "QuillVane AI Setup";
const std::string errorCaption = "QuillVane AI Setup Error";
const std::string downloadPage = "https://code.visualstudio.com/download";

} // namespace

void runSetup(Platform& platform, std::span<const unsigned char> package)
{
    const std::string version(packageVersion);

    const std::string launcher = findVSCode(platform);
    if (launcher.empty()) {
        showMsg(platform, caption,
                "Visual Studio Code was not found on your computer.\n\nPlease install VS Code from " +
                    downloadPage + " and re-run this setup.",
                true);
        return;
    }

    const std::string packagePath = joinPath({platform.tempDirectory(), "quillvane-ai-" + version + ".vsix"});
    if (std::optional<Error> error = platform.writeFile(packagePath, package)) {
        // A partial file is left alone: removing what we could not write may
        // well fail the same way.
        showMsg(platform, errorCaption, "Failed to prepare installation package:\n" + error->message, true);
        return;
    }

    const LaunchResult result = runLauncher(platform, {launcher, "--install-extension", packagePath, "--force"});
    if (result.error)
        showMsg(platform, errorCaption,
                "Failed to install extension into VS Code:\n" + result.error->message + "\n\nDetails:\n" +
                    result.output,
                true);
    else
        showMsg(platform, caption,
                "\U0001F389 Success!\n\nQuillVane AI Extension v" + version +
                    " has been successfully installed into Visual Studio Code!\n\nYou can now open VS Code to "
                    "use the AST Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.",
                false);
    platform.removeFile(packagePath);
}
