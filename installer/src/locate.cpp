#include "locate.h"

#include <array>

#include "lookpath.h"
#include "winpath.h"

std::string findVSCode(Platform& platform)
{
    for (const char* name : {"code.cmd", "code"})
        if (std::optional<std::string> found = lookPath(platform, name))
            return *found;

    const std::string localAppData = platform.lookupEnv("LOCALAPPDATA").value_or("");
    const std::string programFiles = platform.lookupEnv("ProgramFiles").value_or("");
    const std::string programFilesX86 = platform.lookupEnv("ProgramFiles(x86)").value_or("");
    const std::array<std::pair<const std::string&, std::string>, 5> candidates{{
        {localAppData, joinPath({localAppData, "Programs", "Microsoft VS Code", "bin", "code.cmd"})},
        {localAppData, joinPath({localAppData, "Programs", "Microsoft VS Code", "Code.exe"})},
        {programFiles, joinPath({programFiles, "Microsoft VS Code", "bin", "code.cmd"})},
        {programFiles, joinPath({programFiles, "Microsoft VS Code", "Code.exe"})},
        {programFilesX86, joinPath({programFilesX86, "Microsoft VS Code", "bin", "code.cmd"})},
    }};
    for (const auto& [base, path] : candidates)
        if (isAbsPath(base) && platform.isDirectory(path))
            return path;
    return "";
}
