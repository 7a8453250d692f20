// Finding the launchers of the editors in the table (editors.h).
#pragma once

#include <string>
#include <vector>

#include "editors.h"
#include "platform.h"

// The launcher of each editor of the table, by row: the path to run with the
// install arguments, or "" when the editor was not found.
// - Row by row, each of the row's names is searched on PATH (lookPath, the
//   names one after the other, each over the whole path), then the row's
//   usual launchers are probed (the first existing entry; a root variable
//   that is unset, empty or relative is skipped, so that nothing is ever
//   looked up in the current directory). A row that already has a launcher
//   is not searched.
// - Each launcher found counts for the editor its installation names
//   (installationName): Cursor's own code.cmd is Cursor's. One that names no
//   editor of the table is passed over; one without a readable product.json
//   counts for the row that found it. A launcher that counts for another
//   row does not end this row's search.
// - Per editor the first launcher found wins, so an installation found
//   twice (on PATH and in its folder) counts once.
std::vector<std::string> findEditors(Platform& platform);
