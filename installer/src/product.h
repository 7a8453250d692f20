// Which editor an installation is: the applicationName in its product.json.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform.h"

// The largest product.json that is read; real ones are a few tens of KiB.
inline constexpr std::size_t productJsonLimit = std::size_t{1024} * 1024;

// The applicationName of the installation that `launcher` belongs to, read
// from the first product.json that exists (as a file) of:
//   LAUNCHER_DIR\resources\app\product.json      the editor's own .exe
//   LAUNCHER_DIR\..\resources\app\product.json   a bin\*.cmd launcher
//   LAUNCHER_DIR\..\product.json                 a launcher in resources\app\bin
//   LAUNCHER_DIR\..\<commit>\resources\app\product.json, <commit> a folder
//     named by ten hexadecimal digits, the most recently modified first (the
//     versioned layout of recent builds)
// nullopt when there is none, or when it is unreadable: larger than
// productJsonLimit, not one whole JSON object, or without a string
// applicationName at its top level. A leading UTF-8 byte-order mark is
// skipped, as the editors' own loader (Node's require) does.
std::optional<std::string> installationName(Platform& platform, const std::string& launcher);
