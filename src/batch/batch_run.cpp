#include "batch/batch_run.h"

#include <optional>
#include <system_error>

#include "batch/texture_list.h"
#include "platform/base/file_names.h"
#include "platform/base/paths.h"
#include "platform/files/replacement_file.h"

namespace hoarvale::batch {

namespace {

// A line of nothing but its line end.
bool IsBlank(const std::string &name)
{
    return !name.empty() && name.find_first_not_of("\r\n") == std::string::npos;
}

// A list line names a file of its own in the texture folder and the destination folder, or it is refused: never
// another folder's file, a device, a stream, a pattern, or a file this system opens under another name.
bool IsRefused(const std::string &named)
{
    return !named.empty() && platform::FileNameProblem(named) != platform::NameProblem::None;
}

}  // namespace

BatchReport RunBatch(const std::filesystem::path &listFile, season::Season season, TextureSelection &selection,
                     BatchHost &host)
{
    BatchReport report;
    TextureList list(listFile);
    if (!list.IsOpen())
        report.listProblem = list.Problem();
    for (int pass = 0; pass < kListPasses; ++pass) {
        // Past the end of the list there is nothing more to do: repeating the last name could convert an output
        // of this very run.
        const std::optional<std::string> name = list.NextName();
        if (!name)
            break;
        if (IsBlank(*name))
            continue;
        // What the line names before its line end, which a short line keeps in the name.
        const std::string named = name->substr(0, name->find_first_of("\r\n"));
        if (IsRefused(named)) {
            ++report.refused;
            continue;
        }
        // A short line names no texture: not even a file named with the line end is selected.
        if (name->empty() || named.size() != name->size()) {
            ++report.missing;
            continue;
        }
        const std::string texture = platform::JoinPathAlwaysDelimited(host.TextureFolder(), *name);
        const SelectOutcome selected = selection.Select(texture, host.Numbers());
        if (selected.error) {
            if (selected.error->fault == platform::FileFault::Missing) {
                ++report.missing;
                continue;
            }
            if (selected.error->fault == platform::FileFault::Unreadable) {
                ++report.unreadable;
                host.Unreadable(*selected.error);
                continue;
            }
            report.failure = selected.error;
            break;
        }
        host.Selected(selection, season, selected.converted);

        // A name too short to carry the season letter has no season name to be written under.
        const std::optional<std::string> seasonName = season::SeasonTextureName(*name, season);
        if (!seasonName) {
            ++report.refused;
            continue;
        }
        const std::string destination = platform::JoinPathAlwaysDelimited(host.DestinationFolder(), *seasonName);
        // Never write over the texture just read, whatever the list and the folders say.
        const std::error_code written = selection.WriteResult(season, destination);
        if (written == texture_file::TextureItselfError()) {
            ++report.refused;
            continue;
        }
        host.Wrote(destination, written);
    }
    return report;
}

bool IsResultName(std::string_view name, season::Season season)
{
    return name.size() <= kNameLength && season::SeasonTextureName(name, season) == name;
}

void RemoveLeftoverResults(const std::filesystem::path &folder, season::Season season)
{
    platform::RemoveLeftoverReplacementsIn(folder,
                                           [season](std::string_view name) { return IsResultName(name, season); });
}

}  // namespace hoarvale::batch
