/*
 * Finds a launcher for each editor, trying PATH first and the usual folders second. Claims holds
 * one slot per table row and doubles as the filter of lookPath, so a hit is recorded as a side
 * effect of being judged. A search for one row may therefore fill the slot of another, which is
 * then not searched itself.
 */
#include "locate.h"

#include <utility>

#include "lookpath.h"
#include "product.h"
#include "winpath.h"

namespace {

// The launcher per row, filled as launchers are found.
class Claims final : public HitFilter {
  public:
    Claims(Platform& platform, std::span<const Editor> table) : platform_(platform), table_(table), slots_(table.size())
    {
    }

    // The index comes from the row's address, so row must be an element of the table itself, never
    // a copy.
    std::string& slot(const Editor& row) { return slots_[&row - table_.data()]; }
    std::vector<std::string> take() { return std::move(slots_); }

    // Records the launcher for the editor it counts for; true when that is
    // the row being searched.
    bool claim(const Editor& row, const std::string& launcher)
    {
        const std::optional<std::string> name = installationName(platform_, launcher);
        // No name falls back to the searching row; a name outside the table gives null and the
        // launcher is dropped.
        const Editor* owner = name ? editorByApplicationName(*name) : &row;
        if (!owner)
            return false;
        std::string& taken = slot(*owner);
        if (taken.empty())
            taken = launcher;
        // False makes lookPath go on along PATH, even though the launcher may just have been
        // stored for its real owner.
        return owner == &row;
    }

    // Must be set before each lookPath call, since accept dereferences it.
    const Editor* searching = nullptr;
    bool accept(const std::string& hit) override { return claim(*searching, hit); }

  private:
    Platform& platform_;
    std::span<const Editor> table_;
    std::vector<std::string> slots_;
};

} // namespace

std::vector<std::string> findEditors(Platform& platform)
{
    const std::span<const Editor> table = editorTable();
    Claims claims(platform, table);
    const std::string localAppData = platform.lookupEnv("LOCALAPPDATA").value_or("");
    // An unset or relative LOCALAPPDATA stays relative here, and is skipped.
    const std::string roots[] = {localAppData.empty() ? "" : joinPath({localAppData, "Programs"}),
                                 platform.lookupEnv("ProgramFiles").value_or(""),
                                 platform.lookupEnv("ProgramFiles(x86)").value_or("")};
    for (const Editor& row : table) {
        claims.searching = &row;
        for (const char* name : row.pathNames)
            if (name && claims.slot(row).empty())
                lookPath(platform, name, &claims);
        for (const UsualLauncher& usual : row.usualLaunchers) {
            if (!claims.slot(row).empty())
                break;
            // The enumerator's value is the index, so the roots array must follow the order of
            // InstallRoot.
            const std::string& root = roots[static_cast<int>(usual.root)];
            const std::string path = joinPath({root, usual.path});
            // Tests whether isDirectory gave an answer at all, not what it was: an existing file
            // answers false and still counts. If the claim goes to another row, this slot stays
            // empty and the next path is tried.
            if (isAbsPath(root) && platform.isDirectory(path))
                claims.claim(row, path);
        }
    }
    return claims.take();
}
