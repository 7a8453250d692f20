#include <windows.h>

#include <gtest/gtest.h>

#include "locate.h"
#include "scratch.h"
#include "tree_platform.h"

namespace {

// A tree with the given files ("dir/" for a folder); variables whose value
// starts with "@" are given relative to the tree, others are made absolute.
struct LocateCase {
    const char* name;
    std::vector<std::string> files;
    std::map<std::string, std::string> env;
    std::string want; // relative to the tree; "" for not found
};

TEST(FindVSCode, NamedCases)
{
    const LocateCase cases[] = {
        {"launcher script on PATH beats Code.exe earlier on PATH",
         {"a/Code.exe", "b/code.cmd"},
         {{"PATH", "a;b"}},
         "b\\code.cmd"},
        {"only Code.exe on PATH: found by the second name", {"a/Code.exe"}, {{"PATH", "a"}}, "a\\code.exe"},
        {"PATH before the install folders",
         {"p/code.cmd", "local/Programs/Microsoft VS Code/bin/code.cmd"},
         {{"PATH", "p"}, {"LOCALAPPDATA", "local"}},
         "p\\code.cmd"},
        {"per-user install: candidate 1",
         {"local/Programs/Microsoft VS Code/bin/code.cmd", "local/Programs/Microsoft VS Code/Code.exe"},
         {{"LOCALAPPDATA", "local"}},
         "local\\Programs\\Microsoft VS Code\\bin\\code.cmd"},
        {"per-user install without bin: candidate 2",
         {"local/Programs/Microsoft VS Code/Code.exe", "pf/Microsoft VS Code/bin/code.cmd"},
         {{"LOCALAPPDATA", "local"}, {"ProgramFiles", "pf"}},
         "local\\Programs\\Microsoft VS Code\\Code.exe"},
        {"system-wide install with bin missing: candidate 4",
         {"pf/Microsoft VS Code/Code.exe"},
         {{"ProgramFiles", "pf"}},
         "pf\\Microsoft VS Code\\Code.exe"},
        {"32-bit install: candidate 5",
         {"x86/Microsoft VS Code/bin/code.cmd"},
         {{"ProgramFiles(x86)", "x86"}},
         "x86\\Microsoft VS Code\\bin\\code.cmd"},
        {"no Code.exe probed under the 32-bit root",
         {"x86/Microsoft VS Code/Code.exe"},
         {{"ProgramFiles(x86)", "x86"}},
         ""},
        {"a folder at a candidate path counts",
         {"pf/Microsoft VS Code/bin/code.cmd/"},
         {{"ProgramFiles", "pf"}},
         "pf\\Microsoft VS Code\\bin\\code.cmd"},
        {"relative base is never probed",
         {"local/Programs/Microsoft VS Code/bin/code.cmd"},
         {{"LOCALAPPDATA", "@local"}},
         ""},
        {"ProgramFiles(x86) unset and nothing else: not found", {}, {}, ""},
    };
    for (const LocateCase& c : cases) {
        ScratchDir tree(L"locate");
        const std::string root = narrow(tree.path());
        for (std::string file : c.files) {
            std::replace(file.begin(), file.end(), '/', '\\');
            if (file.back() == '\\')
                makeDirs(tree / widen(file.substr(0, file.size() - 1)));
            else
                writeFile(tree / widen(file), "x");
        }
        TreePlatform platform;
        for (const auto& [name, value] : c.env) {
            if (value[0] == '@') {
                platform.env[name] = value.substr(1);
                continue;
            }
            std::string absolute;
            for (std::size_t start = 0; start <= value.size();) {
                std::size_t end = std::min(value.find(';', start), value.size());
                absolute += (absolute.empty() ? "" : ";") + root + "\\" + value.substr(start, end - start);
                start = end + 1;
            }
            platform.env[name] = absolute;
        }
        SetCurrentDirectoryW(tree.path().c_str()); // where a relative base would resolve
        const std::string got = findVSCode(platform);
        SetCurrentDirectoryW(L"C:\\");
        EXPECT_EQ(got, c.want.empty() ? "" : root + "\\" + c.want) << c.name;
    }
}

} // namespace
