/*
 * Runs a launcher and folds every outcome into captured text plus an optional error. The command
 * line is built first, then the environment block, then the platform starts the process and waits;
 * what it printed is made displayable before the outcome is judged, so failures after the start
 * still carry their output.
 */
#include "launch.h"

#include <charconv>

#include "envblock.h"
#include "quote.h"
#include "utf.h"
#include "winpath.h"

namespace {

// Reported when no process was even tried because the command line could not be built or
// converted.
constexpr std::uint32_t errorInvalidParameter = 87;

} // namespace

std::string outputText(Platform& platform, std::string_view bytes)
{
    const std::string decoded = isValidUtf8(bytes) ? std::string(bytes) : platform.fromOemCodePage(bytes);
    std::string text;
    text.reserve(decoded.size());
    for (char c : decoded)
        if (c == '\0')
            text += "\xEF\xBF\xBD";
        else
            text += c;
    return text;
}

std::string durationText(std::uint32_t seconds)
{
    // Minutes are used just for whole ones: 300 gives "5 minutes", 60 "1 minute", 90 "90 seconds",
    // 0 "0 seconds".
    const bool minutes = seconds >= 60 && seconds % 60 == 0;
    const std::uint32_t count = minutes ? seconds / 60 : seconds;
    char digits[16];
    std::string text(digits, std::to_chars(digits, digits + sizeof digits, count).ptr);
    text += minutes ? " minute" : " second";
    return count == 1 ? text : text + "s";
}

LaunchResult runLauncher(Platform& platform, const std::vector<std::string>& argv, std::uint32_t limitSeconds)
{
    // argv must not be empty, since at(0) has no error path here.
    const std::string& program = argv.at(0);
    const bool batch = isBatchScript(program);
    const std::string application = batch ? joinPath({platform.systemDirectory(), "cmd.exe"}) : program;
    const std::optional<std::string> line = batch ? batchCommandLine(argv) : commandLine(argv);
    std::optional<std::wstring> wideApplication = toUtf16(application);
    std::optional<std::wstring> wideLine = line ? toUtf16(*line) : std::nullopt;
    if (!wideApplication || !wideLine)
        return {"", pathError("fork/exec", program, systemReason(platform, errorInvalidParameter))};

    const std::wstring block = environmentBlock(platform.environment(), platform.lookupEnv("SYSTEMROOT").value_or(""));
    // The limit becomes milliseconds in 32 bits, so limitSeconds must not exceed 4294967.
    ProcessRun run = platform.run(*wideApplication, *wideLine, block, limitSeconds * 1000);
    if (run.startError)
        return {"", pathError("fork/exec", program, systemReason(platform, *run.startError))};
    std::string output = outputText(platform, run.output);
    // The order ranks the causes: a timeout or failed wait comes before the exit code, and a read
    // error shows up just when the exit status is 0.
    if (run.timedOut)
        return {output, Error{"the editor's launcher did not finish within " + durationText(limitSeconds)}};
    if (run.waitError)
        return {output, run.waitError};
    if (run.exitCode != 0)
        return {output, exitStatusError(run.exitCode)};
    return {output, run.readError};
}
