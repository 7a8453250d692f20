/*
 * Keeps the supported editors as a compile-time table and finds a row by its application name.
 * Each row holds a span over one of the launcher arrays, so those arrays need static storage. Both
 * functions hand out the same array, which lets findEditors compare row addresses and turn them
 * into indexes; a copied row would break that.
 */
#include "editors.h"

#include <array>

namespace {

using enum InstallRoot;

// Only VS Code has shipped a 32-bit system-wide build, and only its
// installer may leave Code.exe without the bin folder.
constexpr std::array<UsualLauncher, 5> code{{
    {localPrograms, R"(Microsoft VS Code\bin\code.cmd)"},
    {localPrograms, R"(Microsoft VS Code\Code.exe)"},
    {programFiles, R"(Microsoft VS Code\bin\code.cmd)"},
    {programFiles, R"(Microsoft VS Code\Code.exe)"},
    {programFilesX86, R"(Microsoft VS Code\bin\code.cmd)"},
}};
constexpr std::array<UsualLauncher, 2> insiders{{
    {localPrograms, R"(Microsoft VS Code Insiders\bin\code-insiders.cmd)"},
    {programFiles, R"(Microsoft VS Code Insiders\bin\code-insiders.cmd)"},
}};
// Cursor keeps its launchers inside the application folder, beside a
// code.cmd of its own.
constexpr std::array<UsualLauncher, 2> cursor{{
    {localPrograms, R"(cursor\resources\app\bin\cursor.cmd)"},
    {programFiles, R"(cursor\resources\app\bin\cursor.cmd)"},
}};
constexpr std::array<UsualLauncher, 2> windsurf{{
    {localPrograms, R"(Windsurf\bin\windsurf.cmd)"},
    {programFiles, R"(Windsurf\bin\windsurf.cmd)"},
}};
constexpr std::array<UsualLauncher, 2> codium{{
    {localPrograms, R"(VSCodium\bin\codium.cmd)"},
    {programFiles, R"(VSCodium\bin\codium.cmd)"},
}};

// Row order decides search order and result index. A row with one PATH name leaves the second
// pointer null through aggregate initialisation, and findEditors skips it.
constexpr std::array<Editor, 5> editors{{
    {"Visual Studio Code", "VS Code", "code", {"code.cmd", "code"}, code},
    {"Visual Studio Code - Insiders", "VS Code Insiders", "code-insiders", {"code-insiders.cmd"}, insiders},
    {"Cursor", "Cursor", "cursor", {"cursor.cmd"}, cursor},
    {"Windsurf", "Windsurf", "windsurf", {"windsurf.cmd"}, windsurf},
    {"VSCodium", "VSCodium", "codium", {"codium.cmd"}, codium},
}};

} // namespace

std::span<const Editor> editorTable() { return editors; }

// Compares exactly, case included: "cursor" finds a row, "Cursor" gives null.
const Editor* editorByApplicationName(std::string_view applicationName)
{
    for (const Editor& editor : editors)
        if (editor.applicationName == applicationName)
            return &editor;
    return nullptr;
}
