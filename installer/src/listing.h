// Reading the editor's answer to --list-extensions --show-versions.
#pragma once

#include <string>
#include <string_view>

// Does a line of the listing equal `extension` ("publisher.name@version")?
// - lines end at LF, and a CR before it is dropped;
// - ASCII letters compare without regard to case, since the editor treats
//   identifiers so and older builds print the publisher as written
//   ("Wrenfold.quillvane-ai@1.4.0");
// - nothing else is trimmed or skipped.
bool listsExtension(std::string_view listing, std::string_view extension);

// The lines of the listing that name `id` ("publisher.name"), each ended by
// one LF, in the listing's order; empty when none does.
// - lines end at LF, and a CR before it is dropped;
// - a line names `id` when it holds it, ASCII letters compared without
//   regard to case, with no identifier character (ASCII letter, digit, "-",
//   "_" or ".") right before or after it: "Wrenfold.QuillVane-AI@1.3.0"
//   names "wrenfold.quillvane-ai", "wrenfold.quillvane-ai-nightly@2.0.0"
//   does not, being another extension.
std::string linesNaming(std::string_view listing, std::string_view id);
