/*
 * Tests the search for a program along PATH by running lookPath over real temporary trees, after a
 * separate test of how PATHEXT becomes a list of extensions. A SearchCase gives the files, the
 * current directory and the variables; the loop builds the tree, spells out PATH, makes the chosen
 * folder current and compares the answer. The current directory belongs to the whole process, so
 * it is set just before each search and moved away again before the tree goes.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "lookpath.h"
#include "scratch.h"
#include "tree_platform.h"

namespace {

// Unset and empty both give the default list, while separators alone give an empty one, with which
// only the bare name is tried. Entries come out in lower case with a leading dot and empty ones
// drop out: "EXE;;.Cmd;" gives .exe and .cmd.
TEST(PathExtensions, FromPathext)
{
    using List = std::vector<std::string>;
    const List defaults{".com", ".exe", ".bat", ".cmd"};
    EXPECT_EQ(pathExtensions(std::nullopt), defaults);
    EXPECT_EQ(pathExtensions(""), defaults);
    EXPECT_EQ(pathExtensions(";;"), List{});
    EXPECT_EQ(pathExtensions(".COM;.EXE;.BAT;.CMD;.VBS"), (List{".com", ".exe", ".bat", ".cmd", ".vbs"}));
    EXPECT_EQ(pathExtensions("EXE;;.Cmd;"), (List{".exe", ".cmd"}));
}

// One search over a temporary tree. Paths in the case are relative to the
// tree; a PATH piece starting with "@" is written relative to it, others are
// made absolute. "dir/" in files makes a folder.
struct SearchCase {
    const char* name;
    std::vector<std::string> files;
    // Empty means the root of the tree.
    std::string cwd;
    // A piece that begins with a quote mark is made absolute inside its quotes.
    std::vector<std::string> path;
    // With nullopt PATHEXT stays unset, so the default extensions apply.
    std::optional<std::string> pathext;
    // When true the variable is set to an empty value, so its mere presence has to count.
    bool noCurrentDirectory;
    const char* searchFor;
    std::optional<std::string> want; // relative to the tree; nullopt: the search fails
};

TEST(LookPath, NamedCases)
{
    // A hit in the current directory or through a relative PATH piece is never the answer by
    // itself. It is accepted only if an absolute piece leads to the same file, and then the
    // absolute path is returned. So with cwd/code.cmd and a/code.cmd as different files the search
    // fails, although a is on PATH; when the current directory is a itself, the answer is
    // a\code.cmd.
    const SearchCase cases[] = {
        {"names are not interleaved: code.cmd later wins over Code.exe earlier",
         {"a/Code.exe", "b/code.cmd"},
         "",
         {"a", "b"},
         std::nullopt,
         false,
         "code.cmd",
         "b\\code.cmd"},
        {"Code.exe answers for code, spelled with the list's extension",
         {"a/Code.exe"},
         "",
         {"a"},
         std::nullopt,
         false,
         "code",
         "a\\code.exe"},
        {"code is never tried bare", {"a/code"}, "", {"a"}, std::nullopt, false, "code", std::nullopt},
        {"a name with extension is tried bare and then with extensions appended",
         {"a/code.cmd.exe"},
         "",
         {"a"},
         std::nullopt,
         false,
         "code.cmd",
         "a\\code.cmd.exe"},
        {"only in the current directory: refused",
         {"code.cmd"},
         "",
         {"a"},
         std::nullopt,
         false,
         "code.cmd",
         std::nullopt},
        {"current directory and a different one on PATH: fails",
         {"cwd/code.cmd", "a/code.cmd"},
         "cwd",
         {"a"},
         std::nullopt,
         false,
         "code.cmd",
         std::nullopt},
        {"NoDefaultCurrentDirectoryInExePath skips the current directory",
         {"cwd/code.cmd", "a/code.cmd"},
         "cwd",
         {"a"},
         std::nullopt,
         true,
         "code.cmd",
         "a\\code.cmd"},
        {"quoted piece with a semicolon inside",
         {"x;y/code.cmd"},
         "",
         {"\"x;y\""},
         std::nullopt,
         false,
         "code.cmd",
         "x;y\\code.cmd"},
        {"a folder named code.cmd is no hit",
         {"a/code.cmd/", "b/code.cmd"},
         "",
         {"a", "b"},
         std::nullopt,
         false,
         "code.cmd",
         "b\\code.cmd"},
        {"relative piece, then the same file by absolute path",
         {"a/code.cmd"},
         "",
         {"@a", "a"},
         std::nullopt,
         false,
         "code.cmd",
         "a\\code.cmd"},
        {"relative piece, then a different file: fails",
         {"a/code.cmd", "b/code.cmd"},
         "",
         {"@a", "b"},
         std::nullopt,
         false,
         "code.cmd",
         std::nullopt},
        {"relative piece alone: fails", {"a/code.cmd"}, "", {"@a"}, std::nullopt, false, "code.cmd", std::nullopt},
        {"current directory and the same file on PATH: the PATH answer",
         {"a/code.cmd"},
         "a",
         {"a"},
         std::nullopt,
         false,
         "code.cmd",
         "a\\code.cmd"},
        {"empty pieces are skipped", {"a/code.cmd"}, "", {"", "a", ""}, std::nullopt, false, "code.cmd", "a\\code.cmd"},
        {"PATHEXT without dots, upper case", {"a/code.EXE"}, "", {"a"}, "CMD;EXE", false, "code", "a\\code.exe"},
        {"PATHEXT of only semicolons: the bare name alone", {"a/code"}, "", {"a"}, ";", false, "code", "a\\code"},
        {"PATHEXT of only semicolons finds no code.exe", {"a/Code.exe"}, "", {"a"}, ";", false, "code", std::nullopt},
        {"extension missing from PATHEXT", {"a/code.cmd"}, "", {"a"}, ".EXE", false, "code", std::nullopt},
    };
    for (const SearchCase& c : cases) {
        ScratchDir tree(L"lookpath");
        const std::string root = narrow(tree.path());
        for (const std::string& file : c.files) {
            std::wstring path = tree / widen(file);
            std::replace(path.begin(), path.end(), L'/', L'\\');
            if (path.back() == L'\\')
                makeDirs(path.substr(0, path.size() - 1));
            else
                writeFile(path, "@echo off\r\n");
        }
        std::string pathVar;
        for (std::size_t i = 0; i < c.path.size(); ++i) {
            const std::string& piece = c.path[i];
            if (i > 0)
                pathVar += ";";
            // The separator is already written, so an empty piece leaves nothing between
            // semicolons: {"", "a", ""} becomes ";R\a;" with R for the root.
            if (piece.empty())
                continue;
            // A relative piece goes in without the root. For a quoted one the root is put after
            // the opening mark, and the closing mark comes along with the rest of the piece, so
            // the semicolon in x;y stays inside the quotes.
            if (piece[0] == '@')
                pathVar += piece.substr(1);
            else if (piece[0] == '"')
                pathVar += "\"" + root + "\\" + piece.substr(1);
            else
                pathVar.append(root).append("\\").append(piece);
        }
        const std::wstring cwd = c.cwd.empty() ? tree.path() : tree / widen(c.cwd);
        // Relative pieces resolve against this folder, so a case would prove nothing if the change
        // failed.
        ASSERT_TRUE(SetCurrentDirectoryW(cwd.c_str())) << c.name;

        TreePlatform platform;
        platform.env["PATH"] = pathVar;
        if (c.pathext)
            platform.env["PATHEXT"] = c.pathext.value();
        if (c.noCurrentDirectory)
            platform.env["NoDefaultCurrentDirectoryInExePath"] = "";
        std::optional<std::string> got = lookPath(platform, c.searchFor);
        // Comes before the checks and before tree is destroyed, since Windows does not remove a
        // folder that is the current directory of a process.
        SetCurrentDirectoryW(L"C:\\");
        if (c.want)
            EXPECT_EQ(got, root + "\\" + c.want.value()) << c.name;
        else
            EXPECT_EQ(got, std::nullopt) << c.name;
    }
}

} // namespace
