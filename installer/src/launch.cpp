#include "launch.h"

#include "envblock.h"
#include "quote.h"
#include "utf.h"
#include "winpath.h"

namespace {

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

LaunchResult runLauncher(Platform& platform, const std::vector<std::string>& argv)
{
    const std::string& program = argv.at(0);
    const bool batch = isBatchScript(program);
    const std::string application = batch ? joinPath({platform.systemDirectory(), "cmd.exe"}) : program;
    const std::optional<std::string> line = batch ? batchCommandLine(argv) : commandLine(argv);
    std::optional<std::wstring> wideApplication = toUtf16(application);
    std::optional<std::wstring> wideLine = line ? toUtf16(*line) : std::nullopt;
    if (!wideApplication || !wideLine)
        return {"", pathError("fork/exec", program, systemReason(platform, errorInvalidParameter))};

    const std::wstring block = environmentBlock(platform.environment(), platform.lookupEnv("SYSTEMROOT").value_or(""));
    ProcessRun run = platform.run(*wideApplication, *wideLine, block);
    if (run.startError)
        return {"", pathError("fork/exec", program, systemReason(platform, *run.startError))};
    std::string output = outputText(platform, run.output);
    if (run.waitError)
        return {output, run.waitError};
    if (run.exitCode != 0)
        return {output, exitStatusError(run.exitCode)};
    return {output, run.readError};
}
