/*
 * Tests the search for installed editors by building real folder trees on disk and asking
 * findEditors which launchers it sees there. A test describes its files, variables and folder
 * times as a Tree; found writes that tree under a scratch folder, feeds the variables through a
 * TreePlatform, and turns the answer into lines that can be compared without knowing where the
 * scratch folder lies. The helpers product, install and machine put the usual editor layouts into
 * such a description. Since found changes the current directory of the whole process, two calls
 * must not overlap in one process.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "locate.h"
#include "product.h"
#include "scratch.h"
#include "tree_platform.h"

namespace {

// A tree of files ("dir/" for a folder) with their contents; variables whose
// value starts with "@" are given relative to the tree, others are made
// absolute (each ";" piece of PATH on its own).
struct Tree {
    // Written with forward slashes, which found turns into backslashes. For an entry that ends in
    // a slash the content is ignored.
    std::vector<std::pair<std::string, std::string>> files;
    // A variable left out is unset for the search, because TreePlatform looks nowhere else.
    std::map<std::string, std::string> env;
    // Folders not listed keep the time they got when the tree was written.
    std::vector<std::pair<std::string, int>> ages; // folders' modification times, in seconds after 2020
};

// A failed ASSERT_NE returns from this helper only: the caller goes on with the next folder, and
// the test is marked as failed.
void setModified(const std::wstring& folder, int seconds)
{
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and FILE_WRITE_ATTRIBUTES
    // is the access right that SetFileTime needs.
    HANDLE h = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << narrow(folder);
    // A FILETIME counts steps of 100 nanoseconds, so one second is 10,000,000 of them: seconds = 2
    // adds 20,000,000 to the base.
    const ULONGLONG t = 132223104000000000ULL + ULONGLONG(seconds) * 10000000ULL; // 2020-01-01
    // The low half comes first in FILETIME: the first cast drops the upper 32 bits, and the shift
    // brings them down for the second field.
    FILETIME time{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    // The two null pointers leave the creation and access times as they are; only the last write
    // time changes.
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
    CloseHandle(h);
}

// Runs findEditors over the tree; the answer as "applicationName=launcher"
// lines in table order, launchers relative to the tree.
std::vector<std::string> found(const Tree& tree)
{
    ScratchDir dir(L"locate");
    const std::string root = narrow(dir.path());
    // Copies each pair, since the slashes are rewritten in place and the caller's tree is const.
    for (auto [file, content] : tree.files) {
        std::replace(file.begin(), file.end(), '/', '\\');
        if (file.back() == '\\')
            makeDirs(dir / widen(file.substr(0, file.size() - 1)));
        else
            writeFile(dir / widen(file), content);
    }
    // Has to follow the loop that writes the files: adding an entry to a folder updates that
    // folder's own modification time and would overwrite the one set here.
    for (auto [folder, seconds] : tree.ages) {
        std::replace(folder.begin(), folder.end(), '/', '\\');
        setModified(dir / widen(folder), seconds);
    }
    TreePlatform platform;
    for (const auto& [name, value] : tree.env) {
        // Index 0 of an empty string is the terminating NUL, so an empty value is allowed and goes
        // on to the loop below.
        if (value[0] == '@') {
            platform.env[name] = value.substr(1);
            continue;
        }
        std::string absolute;
        // With R for the root, "a;b" becomes "R\a;R\b": the first piece ends at index 1, the
        // second at the length 3, and start = 4 ends the loop. The comparison is <= so that an
        // empty value, or the empty piece after a trailing semicolon, still gets its turn.
        for (std::size_t start = 0; start <= value.size();) {
            // Without a further semicolon find returns npos, the largest value, and min turns that
            // into the end of the string.
            std::size_t end = std::min(value.find(';', start), value.size());
            absolute += (absolute.empty() ? "" : ";") + root + "\\" + value.substr(start, end - start);
            start = end + 1;
        }
        platform.env[name] = absolute;
    }
    // Without this the case of the relative base would pass for the wrong reason: its folder would
    // not exist as seen from elsewhere, whether it was probed or not.
    SetCurrentDirectoryW(dir.path().c_str()); // where a relative base would resolve
    const std::vector<std::string> launchers = findEditors(platform);
    // Leaves the tree before dir is destroyed, because Windows does not remove a folder that is
    // the current directory of a process.
    SetCurrentDirectoryW(L"C:\\");
    std::vector<std::string> lines;
    // A launcher has the same index as its row in editorTable, and an empty string marks a row
    // with no find. A path outside the tree is kept whole behind a label, so an editor really
    // installed on the machine shows up as a failed comparison.
    for (std::size_t row = 0; row < launchers.size(); ++row)
        if (!launchers[row].empty())
            lines.push_back(std::string(editorTable()[row].applicationName) + "=" +
                            (launchers[row].starts_with(root + "\\") ? launchers[row].substr(root.size() + 1)
                                                                     : "outside the tree: " + launchers[row]));
    return lines;
}

using Lines = std::vector<std::string>;

// VS Code's launcher rules, unchanged: a launcher without product.json
// counts for the row that found it.
TEST(FindEditors, VSCodeCandidates)
{
    // The numbers in the names give the order in which install folders are tried once PATH has no
    // answer. The case for candidate 2 also has a system-wide code.cmd, so it shows that the
    // per-user Code.exe ranks before it. An answer from PATH is spelled as searched, not as
    // stored: a/Code.exe comes back as a\code.exe.
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::map<std::string, std::string> env;
        std::string want; // relative to the tree; "" for not found
    } cases[] = {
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
    for (const auto& c : cases) {
        // The content "x" only makes the files exist; an entry ending in a slash still becomes a
        // folder.
        Tree tree{{}, c.env, {}};
        for (const std::string& file : c.files)
            tree.files.emplace_back(file, "x");
        // An empty want demands an empty answer for the whole table, not just for the code row.
        EXPECT_EQ(found(tree), c.want.empty() ? Lines{} : Lines{"code=" + c.want}) << c.name;
    }
}

// Gives a product.json whose applicationName stands between two other keys. The name goes in
// without escaping, so it must hold no quote mark or backslash.
std::string product(const std::string& applicationName)
{
    return "{\n  \"nameShort\": \"Editor\",\n  \"applicationName\": \"" + applicationName +
           "\",\n  \"win32MutexName\": \"x\"\n}\n";
}

// Each editor as its installer lays it out: the launcher, and product.json
// where that layout keeps it. `root` is "local/Programs/" or "pf/".
std::vector<std::pair<std::string, std::string>> install(const std::string& app, const std::string& root)
{
    // Holds launchers in two places: a PATH naming the install folder itself meets Code.exe, one
    // naming bin meets code.cmd. OneInstallationOnPathAndInItsFolderCountsOnce depends on this.
    if (app == "code")
        return {{root + "Microsoft VS Code/bin/code.cmd", "x"},
                {root + "Microsoft VS Code/Code.exe", "x"},
                {root + "Microsoft VS Code/resources/app/product.json", product("code")}};
    if (app == "code-insiders")
        return {{root + "Microsoft VS Code Insiders/bin/code-insiders.cmd", "x"},
                {root + "Microsoft VS Code Insiders/resources/app/product.json", product("code-insiders")}};
    // Here product.json lies directly above bin, and bin holds two launchers, so code.cmd leads to
    // the product name cursor just as cursor.cmd does.
    if (app == "cursor")
        return {{root + "cursor/resources/app/bin/cursor.cmd", "x"},
                {root + "cursor/resources/app/bin/code.cmd", "x"},
                {root + "cursor/resources/app/product.json", product("cursor")}};
    if (app == "windsurf")
        return {{root + "Windsurf/bin/windsurf.cmd", "x"},
                {root + "Windsurf/resources/app/product.json", product("windsurf")}};
    // Every name not matched above gets VSCodium's files, so a further editor needs a branch of
    // its own before this line.
    return {{root + "VSCodium/bin/codium.cmd", "x"}, {root + "VSCodium/resources/app/product.json", product("codium")}};
}

// Joins several installs into one tree and supplies the two usual base folders. Because emplace
// keeps an entry that already exists, a test that passes LOCALAPPDATA or ProgramFiles itself
// overrides the default. ProgramFiles(x86) stays unset unless passed.
Tree machine(std::initializer_list<std::vector<std::pair<std::string, std::string>>> installs,
             std::map<std::string, std::string> env = {})
{
    Tree tree{{}, std::move(env), {}};
    tree.env.emplace("LOCALAPPDATA", "local");
    tree.env.emplace("ProgramFiles", "pf");
    for (const auto& files : installs)
        tree.files.insert(tree.files.end(), files.begin(), files.end());
    return tree;
}

// Expected lines for per-user installs found by their own launchers. When another name finds the
// installation first, as code.cmd does for Cursor on PATH, the line differs and must be written
// out.
const std::string localCode = "code=local\\Programs\\Microsoft VS Code\\bin\\code.cmd";
const std::string localCursor = "cursor=local\\Programs\\cursor\\resources\\app\\bin\\cursor.cmd";

// With one editor in the tree the answer must be exactly one line; a second would mean that its
// launcher, or Cursor's extra code.cmd, had also been credited to another row.
TEST(FindEditors, EachEditorAloneInItsUsualFolders)
{
    const struct {
        const char* app;
        std::string local, system; // the launcher found, under local\Programs and pf
    } cases[] = {
        {"code", "Microsoft VS Code\\bin\\code.cmd", "Microsoft VS Code\\bin\\code.cmd"},
        {"code-insiders", "Microsoft VS Code Insiders\\bin\\code-insiders.cmd",
         "Microsoft VS Code Insiders\\bin\\code-insiders.cmd"},
        {"cursor", "cursor\\resources\\app\\bin\\cursor.cmd", "cursor\\resources\\app\\bin\\cursor.cmd"},
        {"windsurf", "Windsurf\\bin\\windsurf.cmd", "Windsurf\\bin\\windsurf.cmd"},
        {"codium", "VSCodium\\bin\\codium.cmd", "VSCodium\\bin\\codium.cmd"},
    };
    for (const auto& c : cases) {
        // Made a std::string because two character pointers cannot be joined with + in the
        // expected lines.
        const std::string app = c.app;
        EXPECT_EQ(found(machine({install(app, "local/Programs/")})), Lines{app + "=local\\Programs\\" + c.local})
            << app << " per user";
        EXPECT_EQ(found(machine({install(app, "pf/")})), Lines{app + "=pf\\" + c.system}) << app << " system-wide";
    }
}

// The installs are passed in another order and spread over both roots, so the order of the answer
// can come only from the table.
TEST(FindEditors, AllFiveInTableOrder)
{
    const Tree tree =
        machine({install("codium", "pf/"), install("windsurf", "local/Programs/"), install("cursor", "local/Programs/"),
                 install("code-insiders", "pf/"), install("code", "local/Programs/")});
    EXPECT_EQ(found(tree),
              (Lines{localCode, "code-insiders=pf\\Microsoft VS Code Insiders\\bin\\code-insiders.cmd", localCursor,
                     "windsurf=local\\Programs\\Windsurf\\bin\\windsurf.cmd", "codium=pf\\VSCodium\\bin\\codium.cmd"}));
}

// Cursor's installer puts its resources\app\bin, which holds a code.cmd of
// its own, on PATH. That code.cmd is Cursor's, and VS Code later on PATH is
// still found.
TEST(FindEditors, CursorsCodeCmdFirstOnPath)
{
    // The search for code.cmd meets Cursor's copy first, and the product.json above that bin says
    // cursor. The find therefore goes to the cursor row, which shows code.cmd instead of
    // cursor.cmd, while the code row still gets VS Code's own launcher.
    const std::string cursorBin = "local/Programs/cursor/resources/app/bin";
    const std::string codeBin = "local/Programs/Microsoft VS Code/bin";
    EXPECT_EQ(found(machine({install("cursor", "local/Programs/"), install("code", "local/Programs/")},
                            {{"PATH", cursorBin + ";" + codeBin}})),
              (Lines{localCode, "cursor=local\\Programs\\cursor\\resources\\app\\bin\\code.cmd"}))
        << "with VS Code";
    // With no VS Code in the tree the code row must stay empty instead of taking Cursor's
    // code.cmd.
    EXPECT_EQ(found(machine({install("cursor", "local/Programs/")}, {{"PATH", cursorBin}})),
              (Lines{"cursor=local\\Programs\\cursor\\resources\\app\\bin\\code.cmd"}))
        << "without VS Code";
}

// In both checks PATH and LOCALAPPDATA lead to the same installation. In the second, PATH names
// the folder above bin, which has Code.exe but no code.cmd, so the answer is code.exe although the
// folder rules alone would give bin\code.cmd.
TEST(FindEditors, OneInstallationOnPathAndInItsFolderCountsOnce)
{
    EXPECT_EQ(found(machine({install("windsurf", "local/Programs/")}, {{"PATH", "local/Programs/Windsurf/bin"}})),
              Lines{"windsurf=local\\Programs\\Windsurf\\bin\\windsurf.cmd"});
    // The PATH answer comes first, spelled as the search built it.
    EXPECT_EQ(found(machine({install("code", "local/Programs/")}, {{"PATH", "local/Programs/Microsoft VS Code"}})),
              Lines{"code=local\\Programs\\Microsoft VS Code\\code.exe"});
}

// Where product.json lies depends on the layout; the first that exists
// decides.
TEST(FindEditors, ProductJsonLayouts)
{
    // The launcher is found by its file name, but the row comes from product.json. Most cases name
    // an editor there that the file name does not suggest, which shows what was read:
    // "windsurf=e\code.exe" can come only from the product.json under e\resources\app.
    const struct {
        const char* name;
        // In the case about hexadecimal names, "abcdefghij" leaves the hexadecimal digits at g and
        // "0123456789a" has eleven characters, so only "0123456789" may be used.
        std::vector<std::pair<std::string, std::string>> files;
        std::string path;
        Lines want;
        // Needed where two commit folders compete. In the first versioned case the folder with
        // time 3 is the newest but has no product.json, so the one with time 2 decides and gives
        // windsurf. The next case swaps the times of the other two, and cursor wins.
        std::vector<std::pair<std::string, int>> ages;
    } cases[] = {
        {"beside an .exe launcher: resources\\app",
         {{"e/Code.exe", "x"}, {"e/resources/app/product.json", product("windsurf")}},
         "e",
         {"windsurf=e\\code.exe"},
         {}},
        {"a bin\\*.cmd launcher: ..\\resources\\app",
         {{"e/bin/code.cmd", "x"}, {"e/resources/app/product.json", product("codium")}},
         "e/bin",
         {"codium=e\\bin\\code.cmd"},
         {}},
        {"a launcher in resources\\app\\bin: ..\\product.json",
         {{"e/app/bin/code.cmd", "x"}, {"e/app/product.json", product("code-insiders")}},
         "e/app/bin",
         {"code-insiders=e\\app\\bin\\code.cmd"},
         {}},
        {"the versioned layout: the newest commit folder that has one",
         {{"e/bin/code.cmd", "x"},
          {"e/0123456789/resources/app/product.json", product("cursor")},
          {"e/abcdef0123/resources/app/product.json", product("windsurf")},
          {"e/fedcba9876/", ""}},
         "e/bin",
         {"windsurf=e\\bin\\code.cmd"},
         {{"e/0123456789", 1}, {"e/abcdef0123", 2}, {"e/fedcba9876", 3}}},
        {"the versioned layout: not the order of the names",
         {{"e/bin/code.cmd", "x"},
          {"e/0123456789/resources/app/product.json", product("cursor")},
          {"e/abcdef0123/resources/app/product.json", product("windsurf")}},
         "e/bin",
         {"cursor=e\\bin\\code.cmd"},
         {{"e/0123456789", 2}, {"e/abcdef0123", 1}}},
        {"the versioned layout: only names of ten hexadecimal digits",
         {{"e/bin/code.cmd", "x"},
          {"e/0123456789/resources/app/product.json", product("cursor")},
          {"e/abcdefghij/resources/app/product.json", product("windsurf")},
          {"e/0123456789a/resources/app/product.json", product("windsurf")}},
         "e/bin",
         {"cursor=e\\bin\\code.cmd"},
         {}},
        {"the first that exists decides, even when unreadable",
         {{"e/bin/code.cmd", "x"}, {"e/resources/app/product.json", "{"}, {"e/product.json", product("cursor")}},
         "e/bin",
         {"code=e\\bin\\code.cmd"},
         {}},
        {"a folder named product.json is not one",
         {{"e/bin/code.cmd", "x"}, {"e/resources/app/product.json/", ""}, {"e/product.json", product("cursor")}},
         "e/bin",
         {"cursor=e\\bin\\code.cmd"},
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(Tree{c.files, {{"PATH", c.path}}, c.ages}), c.want) << c.name;
}

// A launcher whose product.json cannot be read counts for the row that found
// it; one that names an editor outside the table is passed over.
TEST(FindEditors, UnreadableOrForeignProductJson)
{
    // Longer than the limit by itself, so the file is too large whatever the length of the JSON
    // put in front.
    const std::string big(productJsonLimit + 1, ' ');
    const struct {
        const char* name;
        // The binary case passes its length, 18, because a string built from the literal alone
        // would end at the first NUL.
        std::string content;
        // A cursor line means that product.json was disregarded and the launcher's own row
        // counted; a windsurf line means that it was read; an empty list means that it named an
        // editor without a row.
        Lines want;
    } cases[] = {
        {"empty", "", {"cursor=c\\bin\\cursor.cmd"}},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), {"cursor=c\\bin\\cursor.cmd"}},
        {"larger than 1 MiB", product("windsurf") + big, {"cursor=c\\bin\\cursor.cmd"}},
        {"an array", "[" + product("windsurf") + "]", {"cursor=c\\bin\\cursor.cmd"}},
        {"applicationName not a string", R"({"applicationName": ["windsurf"]})", {"cursor=c\\bin\\cursor.cmd"}},
        {"an editor outside the table", product("positron"), {}},
        {"another editor of the table", product("windsurf"), {"windsurf=c\\bin\\cursor.cmd"}},
        {"exactly 1 MiB is read",
         product("windsurf") + std::string(productJsonLimit - product("windsurf").size(), ' '),
         {"windsurf=c\\bin\\cursor.cmd"}},
    };
    // The case at the limit pads with blanks, which JSON allows after the value, so the file has
    // exactly productJsonLimit bytes and still parses.
    for (const auto& c : cases)
        EXPECT_EQ(found(Tree{{{"c/bin/cursor.cmd", "x"}, {"c/resources/app/product.json", c.content}},
                             {{"PATH", "c/bin"}},
                             {}}),
                  c.want)
            << c.name;
    EXPECT_EQ(found(Tree{{{"c/bin/cursor.cmd", "x"}}, {{"PATH", "c/bin"}}, {}}), Lines{"cursor=c\\bin\\cursor.cmd"})
        << "missing";
}

} // namespace
