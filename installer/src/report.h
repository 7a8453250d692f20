// The one message box that ends a run in which editors were found: its
// caption, icon and text from what became of each install.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "editors.h"
#include "error.h"

struct InstallOutcome {
    const Editor* editor;
    std::optional<Error> error; // none: installed, and listed by the editor
    std::string details;        // what its launcher printed, as the box shows it
};

struct Report {
    std::string caption;
    std::string text;
    bool isError;
};

// The display names of the editors that got it, joined as "A", "A and B",
// "A, B and C".
std::string installedNames(std::span<const InstallOutcome> outcomes);

// Outcomes in table order, at least one.
// - every install verified: "QuillVane AI Setup", information; the success
//   text naming the editors by display name, and what to open by short name
//   when there is one editor ("any of them" otherwise). VS Code alone gives
//   the text the program has always shown.
// - any failure: "QuillVane AI Setup Error", error; a line naming the
//   editors that did get it, if any, then each failure's text
//   ("Failed to install extension into SHORT:\n%v\n\nDetails:\n%s"), each
//   block without its trailing line breaks, joined by one empty line. A lone
//   failure with nothing installed is shown exactly, Details unchanged.
Report installReport(std::span<const InstallOutcome> outcomes, std::string_view version);
