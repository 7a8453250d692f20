#include "editors.h"

#include <array>

namespace {

// Per-user installs go under %LOCALAPPDATA%\Programs, system-wide ones under
// %ProgramFiles%; only VS Code has ever shipped a 32-bit system-wide build,
// and only its installer may leave Code.exe without the bin folder.
constexpr std::array<std::string_view, 2> codeNames{"code.cmd", "code"};
constexpr std::array<UsualLauncher, 5> codeLaunchers{{
    {"LOCALAPPDATA", R"(Programs\Microsoft VS Code\bin\code.cmd)"},
    {"LOCALAPPDATA", R"(Programs\Microsoft VS Code\Code.exe)"},
    {"ProgramFiles", R"(Microsoft VS Code\bin\code.cmd)"},
    {"ProgramFiles", R"(Microsoft VS Code\Code.exe)"},
    {"ProgramFiles(x86)", R"(Microsoft VS Code\bin\code.cmd)"},
}};

constexpr std::array<std::string_view, 1> insidersNames{"code-insiders.cmd"};
constexpr std::array<UsualLauncher, 2> insidersLaunchers{{
    {"LOCALAPPDATA", R"(Programs\Microsoft VS Code Insiders\bin\code-insiders.cmd)"},
    {"ProgramFiles", R"(Microsoft VS Code Insiders\bin\code-insiders.cmd)"},
}};

// Cursor keeps its launchers inside the application folder, beside a
// code.cmd of its own.
constexpr std::array<std::string_view, 1> cursorNames{"cursor.cmd"};
constexpr std::array<UsualLauncher, 2> cursorLaunchers{{
    {"LOCALAPPDATA", R"(Programs\cursor\resources\app\bin\cursor.cmd)"},
    {"ProgramFiles", R"(cursor\resources\app\bin\cursor.cmd)"},
}};

constexpr std::array<std::string_view, 1> windsurfNames{"windsurf.cmd"};
constexpr std::array<UsualLauncher, 2> windsurfLaunchers{{
    {"LOCALAPPDATA", R"(Programs\Windsurf\bin\windsurf.cmd)"},
    {"ProgramFiles", R"(Windsurf\bin\windsurf.cmd)"},
}};

constexpr std::array<std::string_view, 1> codiumNames{"codium.cmd"};
constexpr std::array<UsualLauncher, 2> codiumLaunchers{{
    {"LOCALAPPDATA", R"(Programs\VSCodium\bin\codium.cmd)"},
    {"ProgramFiles", R"(VSCodium\bin\codium.cmd)"},
}};

constexpr std::array<Editor, 5> editors{{
    {"Visual Studio Code", "VS Code", "code", codeNames, codeLaunchers},
    {"Visual Studio Code - Insiders", "VS Code Insiders", "code-insiders", insidersNames, insidersLaunchers},
    {"Cursor", "Cursor", "cursor", cursorNames, cursorLaunchers},
    {"Windsurf", "Windsurf", "windsurf", windsurfNames, windsurfLaunchers},
    {"VSCodium", "VSCodium", "codium", codiumNames, codiumLaunchers},
}};

} // namespace

std::span<const Editor> editorTable() { return editors; }

const Editor* editorByApplicationName(std::string_view applicationName)
{
    for (const Editor& editor : editors)
        if (editor.applicationName == applicationName)
            return &editor;
    return nullptr;
}
