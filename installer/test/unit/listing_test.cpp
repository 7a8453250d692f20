/*
 * Checks two searches through a listing with one entry per line. listsExtension tells whether an
 * id with its version makes up a whole line, while linesNaming returns the lines that mention an
 * id, with or without a version. Both ignore letter case in the id and accept LF or CRLF.
 */
#include <gtest/gtest.h>

#include "listing.h"

namespace {

// Only the line end is dropped before comparing, so a blank on either side or a suffix such as
// -beta makes a line differ. CR belongs to a line end only before LF.
TEST(ListsExtension, WantsAWholeLine)
{
    const std::string wanted = "wrenfold.quillvane-ai@1.4.0";
    const struct {
        const char* name;
        std::string listing;
        bool listed;
    } cases[] = {
        {"the only line", "wrenfold.quillvane-ai@1.4.0\n", true},
        {"among others, no final line end", "ms-python.python@2024.1.0\nwrenfold.quillvane-ai@1.4.0", true},
        {"CRLF line ends", "a.b@1.0.0\r\nwrenfold.quillvane-ai@1.4.0\r\nc.d@2.0.0\r\n", true},
        {"publisher as older builds print it", "Wrenfold.QuillVane-AI@1.4.0\n", true},
        {"empty listing", "", false},
        {"another version", "wrenfold.quillvane-ai@1.3.9\n", false},
        {"a longer version", "wrenfold.quillvane-ai@1.4.0-beta\n", false},
        {"without a version", "wrenfold.quillvane-ai\n", false},
        {"inside a sentence", "Extension 'wrenfold.quillvane-ai@1.4.0' was refused\n", false},
        {"leading blank", " wrenfold.quillvane-ai@1.4.0\n", false},
        {"trailing blank", "wrenfold.quillvane-ai@1.4.0 \n", false},
        {"another publisher", "other.quillvane-ai@1.4.0\n", false},
        {"CR alone does not end a line", "x\rwrenfold.quillvane-ai@1.4.0\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listsExtension(c.listing, wanted), c.listed) << c.name;
}

// A letter or dot before the id, or a hyphen or digit after it, makes it part of a longer name.
// Such a hit doesn't settle the line: the search goes on to later mentions.
TEST(LinesNaming, KeepsOnlyTheLinesAboutTheExtension)
{
    const std::string id = "wrenfold.quillvane-ai";
    // The expected lines keep the listing's own letter case and order, and each ends in LF.
    const struct {
        const char* name;
        std::string listing;
        std::string lines;
    } cases[] = {
        {"empty listing", "", ""},
        {"only other extensions", "ms-python.python@2024.1.0\na.b@1.0.0\n", ""},
        {"an older version among others", "a.b@1.0.0\nwrenfold.quillvane-ai@1.3.0\nc.d@2.0.0\n",
         "wrenfold.quillvane-ai@1.3.0\n"},
        {"letters in any case", "WRENFOLD.QuillVane-AI@1.3.0\n", "WRENFOLD.QuillVane-AI@1.3.0\n"},
        {"CRLF dropped, LF added to the last line", "a.b@1.0.0\r\nwrenfold.quillvane-ai@1.3.0",
         "wrenfold.quillvane-ai@1.3.0\n"},
        {"several, in order", "wrenfold.quillvane-ai@1.3.0\nx.y@1.0.0\nwrenfold.quillvane-ai\n",
         "wrenfold.quillvane-ai@1.3.0\nwrenfold.quillvane-ai\n"},
        {"inside a sentence", "Extension 'wrenfold.quillvane-ai' is disabled.\n",
         "Extension 'wrenfold.quillvane-ai' is disabled.\n"},
        {"a longer name is another extension", "wrenfold.quillvane-ai-nightly@2.0.0\nwrenfold.quillvane-ai2@1.0.0\n",
         ""},
        {"a longer publisher is another extension", "xwrenfold.quillvane-ai@1.0.0\nx.wrenfold.quillvane-ai@1.0.0\n",
         ""},
        {"a later mention still counts", "wrenfold.quillvane-ai-nightly, then wrenfold.quillvane-ai\n",
         "wrenfold.quillvane-ai-nightly, then wrenfold.quillvane-ai\n"},
        {"the id cut short", "wrenfold.quillvane-a\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesNaming(c.listing, id), c.lines) << c.name;
}

} // namespace
