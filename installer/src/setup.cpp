#include "setup.h"

#include "launch.h"
#include "listing.h"
#include "locate.h"
#include "notify.h"
#include "version.h"
#include "winpath.h"

namespace {

const std::string caption = "QuillVane AI Setup";
const std::string errorCaption = "QuillVane AI Setup Error";
const std::string downloadPage = "https://code.visualstudio.com/download";
const std::string extensionId = "wrenfold.quillvane-ai";
const std::string prepareFailed = "Failed to prepare installation package:\n";
// Session-wide, so that a second double-click waits for the first run
// instead of rewriting the package under its editor or removing it first.
const std::string runMutex = "Local\\Wrenfold.QuillVaneAI.Setup";

// The launcher's exit status is not proof: editor builds exit 0 after
// refusing a package, and code.cmd may drop the status. So a clean install
// run is followed by a listing that must name the package's version.
LaunchResult installAndList(Platform& platform, const std::string& launcher, const std::string& packagePath,
                            const std::string& extension)
{
    LaunchResult result = runLauncher(platform, {launcher, "--install-extension", packagePath, "--force"});
    if (result.error)
        return result;
    const LaunchResult listing = runLauncher(platform, {launcher, "--list-extensions", "--show-versions"});
    result.output += listing.output;
    if (listing.error)
        result.error = listing.error;
    else if (!listsExtension(listing.output, extension))
        result.error = Error{"the editor did not list " + extension + " after installing it"};
    return result;
}

void runLocked(Platform& platform, std::span<const unsigned char> package)
{
    const std::string version(packageVersion);

    const std::string launcher = findVSCode(platform);
    if (launcher.empty()) {
        showMsg(platform, caption,
                "Visual Studio Code was not found on your computer.\n\nPlease install VS Code from " + downloadPage +
                    " and re-run this setup.",
                true);
        return;
    }

    const std::string fileName = "quillvane-ai-" + version + ".vsix";
    const std::string tempDirectory = platform.tempDirectory();
    if (tempDirectory.empty()) {
        // The bare name would be the current folder, often Downloads, where
        // a file of the user's could be overwritten and then removed.
        showMsg(platform, errorCaption,
                prepareFailed + pathError("open", fileName, "the system gave no temporary folder").message, true);
        return;
    }
    const std::string packagePath = joinPath({tempDirectory, fileName});
    if (std::optional<Error> error = platform.writeFile(packagePath, package)) {
        // A partial file is left alone: removing what we could not write may
        // well fail the same way.
        showMsg(platform, errorCaption, prepareFailed + error->message, true);
        return;
    }

    const LaunchResult result = installAndList(platform, launcher, packagePath, extensionId + "@" + version);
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

} // namespace

void runSetup(Platform& platform, std::span<const unsigned char> package)
{
    if (std::optional<Error> error = platform.lockMutex(runMutex)) {
        showMsg(platform, errorCaption, prepareFailed + error->message, true);
        return;
    }
    runLocked(platform, package);
    platform.unlockMutex();
}
