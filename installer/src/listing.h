// Reading the editor's answer to --list-extensions --show-versions.
#pragma once

#include <string_view>

// Does a line of the listing equal `extension` ("publisher.name@version")?
// - lines end at LF, and a CR before it is dropped;
// - ASCII letters compare without regard to case, since the editor treats
//   identifiers so and older builds print the publisher as written
//   ("Wrenfold.quillvane-ai@1.4.0");
// - nothing else is trimmed or skipped.
bool listsExtension(std::string_view listing, std::string_view extension);
