// The editors of the VS Code family that the setup program installs into.
// Each takes a local package through its own launcher with the same flags
// as VS Code (--install-extension FILE --force, --list-extensions
// --show-versions), so an editor is data, not code: adding one is a row.
#pragma once

#include <span>
#include <string_view>

// The install roots: per-user installs go under %LOCALAPPDATA%\Programs,
// system-wide ones under %ProgramFiles% (or %ProgramFiles(x86)% for 32-bit
// builds).
enum class InstallRoot : unsigned char { localPrograms, programFiles, programFilesX86 };

// Where an installation puts its launcher: below one of the roots.
struct UsualLauncher {
    InstallRoot root;
    const char* path;
};

struct Editor {
    std::string_view displayName;                  // "Visual Studio Code", in the boxes' lists
    std::string_view shortName;                    // "VS Code", where one editor is named alone
    std::string_view applicationName;              // its product.json's applicationName
    const char* pathNames[2];                      // searched on PATH, in order; unused ones null
    std::span<const UsualLauncher> usualLaunchers; // probed after PATH, in order
};

// In the order in which they are searched, installed into and reported.
std::span<const Editor> editorTable();

// The row whose applicationName this is, or null.
const Editor* editorByApplicationName(std::string_view applicationName);
