// Running the launcher with an argument vector and capturing its output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "platform.h"

struct LaunchResult {
    std::string output;
    std::optional<Error> error; // empty: started, exit status 0, output read to the end
};

// Runs argv[0] with argv, with this process's environment and directory.
// An ".exe" gets the usual quoted command line; a batch script is run through
// %SystemRoot%\System32\cmd.exe with the command line of batchCommandLine,
// since CreateProcessW would hand the usual one to cmd.exe unprotected.
// Errors: "fork/exec PATH: reason" when it cannot start, "exit status N",
// or the failed wait or read call with its reason.
LaunchResult runLauncher(Platform& platform, const std::vector<std::string>& argv);
