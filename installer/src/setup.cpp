#include "setup.h"

#include <algorithm>
#include <utility>

#include "launch.h"
#include "listing.h"
#include "locate.h"
#include "notify.h"
#include "report.h"
#include "version.h"
#include "winpath.h"

// A test build may shorten it (CMake's QUILLVANE_LAUNCH_LIMIT_SECONDS); the
// program itself takes no option.
#ifdef QUILLVANE_LAUNCH_LIMIT_SECONDS
const std::uint32_t launchLimitSeconds = QUILLVANE_LAUNCH_LIMIT_SECONDS;
#else
const std::uint32_t launchLimitSeconds = 5 * 60;
#endif

namespace {

const std::string caption = "QuillVane AI Setup";
const std::string errorCaption = "QuillVane AI Setup Error";
const std::string downloadPage = "https://code.visualstudio.com/download";
const std::string extensionId = "wrenfold.quillvane-ai";
const std::string prepareFailed = "Failed to prepare installation package:\n";
// Session-wide, so that a second double-click never rewrites the package
// under the first run's editor or removes it while the first still needs it.
const std::string runMutex = "Local\\Wrenfold.QuillVaneAI.Setup";
// Long enough for a first run whose box has just been closed to clean up, so
// that a run started right after it goes ahead; short enough that a second
// run does not seem dead while the first one's box stays open.
constexpr std::uint32_t firstRunWaitMilliseconds = 3000;

// `more` after `text`, starting on a line of its own.
std::string appendLines(std::string text, const std::string& more)
{
    if (!text.empty() && !text.ends_with('\n') && !more.empty())
        text += '\n';
    return text + more;
}

// The launcher's exit status is not proof: editor builds exit 0 after
// refusing a package, and code.cmd may drop the status. So a clean install
// run is followed by a listing that must name the package's version.
LaunchResult installAndList(Platform& platform, const std::string& launcher, const std::string& packagePath,
                            const std::string& version)
{
    LaunchResult result =
        runLauncher(platform, {launcher, "--install-extension", packagePath, "--force"}, launchLimitSeconds);
    if (result.error)
        return result;
    const LaunchResult listing =
        runLauncher(platform, {launcher, "--list-extensions", "--show-versions"}, launchLimitSeconds);
    const std::string extension = extensionId + "@" + version;
    if (listing.error) {
        // The install may well have worked; say that it could not be checked.
        result.error = Error{"the editor could not list its extensions after installing: " + listing.error->message};
        result.output = appendLines(result.output, listing.output);
    } else if (!listsExtension(listing.output, extension)) {
        // Only our lines: the user's other extensions can run to hundreds of
        // lines, taller than the screen, and are none of our business.
        result.error = Error{"the editor did not list " + extension + " after installing it"};
        const std::string ours = linesNaming(listing.output, extensionId);
        result.output = appendLines(
            result.output, ours.empty() ? extensionId + " is not in the editor's list of extensions.\n" : ours);
    }
    return result;
}

void runLocked(Platform& platform, std::span<const unsigned char> package)
{
    const std::string version(packageVersion);

    const std::vector<std::string> launchers = findEditors(platform);
    if (std::ranges::all_of(launchers, [](const std::string& launcher) { return launcher.empty(); })) {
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

    // One after the other: two editors' launchers side by side would compete
    // for the machine, and each box line names one editor's outcome.
    std::vector<InstallOutcome> outcomes;
    for (std::size_t row = 0; row < launchers.size(); ++row) {
        if (launchers[row].empty())
            continue;
        LaunchResult result = installAndList(platform, launchers[row], packagePath, version);
        outcomes.push_back({&editorTable()[row], std::move(result.error), std::move(result.output)});
    }
    const Report report = installReport(outcomes, version);
    showMsg(platform, report.caption, report.text, report.isError);
    platform.removeFile(packagePath);
}

} // namespace

void runSetup(Platform& platform, std::span<const unsigned char> package)
{
    const MutexLock lock = platform.lockMutex(runMutex, firstRunWaitMilliseconds);
    if (lock.error) {
        showMsg(platform, errorCaption, prepareFailed + lock.error->message, true);
        return;
    }
    if (!lock.taken) {
        showMsg(platform, caption, "QuillVane AI Setup is already running.", false);
        return;
    }
    runLocked(platform, package);
    platform.unlockMutex();
}
