// Running the launcher with an argument vector and capturing its output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "platform.h"

struct LaunchResult {
    std::string output;         // as outputText makes it
    std::optional<Error> error; // empty: started, exit status 0, output read to the end
};

// Captured output as text for a message box:
// - valid UTF-8 is kept; anything else is read in the OEM code page, the one
//   Windows console programs (cmd.exe among them) print in;
// - each NUL becomes U+FFFD, since a message box text ends at a NUL.
std::string outputText(Platform& platform, std::string_view bytes);

// "5 minutes", "90 seconds", "1 second": a time limit as the user reads it.
std::string durationText(std::uint32_t seconds);

// Runs argv[0] with argv, with this process's environment and directory, for
// at most `limitSeconds`.
// An ".exe" gets the usual quoted command line; a batch script is run through
// %SystemRoot%\System32\cmd.exe with the command line of batchCommandLine,
// since CreateProcessW would hand the usual one to cmd.exe unprotected.
// Errors: "fork/exec PATH: reason" when it cannot start, "the editor's
// launcher did not finish within 5 minutes" (with what it printed till then),
// "exit status N", or the failed wait or read call with its reason.
LaunchResult runLauncher(Platform& platform, const std::vector<std::string>& argv, std::uint32_t limitSeconds);
