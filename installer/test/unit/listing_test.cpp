#include <gtest/gtest.h>

#include "listing.h"

namespace {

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

} // namespace
