#include "batch_run.h"

#include <fstream>
#include <optional>
#include <system_error>

#include "platform/core/folders.h"
#include "texture_list.h"

namespace hoarvale::batch {

namespace {

// A blank or short line keeps its line end in the name; no texture is named so.
bool NamesNoTexture(const std::string &name)
{
    return name.empty() || name.find_first_of("\r\n") != std::string::npos;
}

// A list line must not reach outside the texture folder or the destination folder.
bool ReachesElsewhere(const std::string &name)
{
    return name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos;
}

}  // namespace

bool BatchHost::HasFile(const std::string &path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return false;
    return std::ifstream(path).is_open();
}

BatchReport RunBatch(const std::filesystem::path &listFile, season::Season season, BatchHost &host)
{
    BatchReport report;
    TextureList list(listFile);
    report.listOpened = list.IsOpen();
    for (int pass = 0; pass < kListPasses; ++pass) {
        // Past the end of the list there is nothing more to do: repeating the last name could convert an output
        // of this very run.
        const std::optional<std::string> name = list.NextName();
        if (!name)
            break;
        if (NamesNoTexture(*name))
            continue;
        if (ReachesElsewhere(*name)) {
            ++report.refused;
            continue;
        }
        const std::string texture = platform::JoinPathAlwaysDelimited(host.TextureFolder(), *name);
        if (!host.HasFile(texture)) {
            ++report.missing;
            continue;
        }
        host.Select(texture, season);

        // A name too short to carry the season letter has no season name to be written under.
        const std::optional<std::string> seasonName = season::SeasonTextureName(*name, season);
        if (!seasonName) {
            ++report.refused;
            continue;
        }
        const std::string destination = platform::JoinPathAlwaysDelimited(host.DestinationFolder(), *seasonName);
        // Never write over the texture just read, whatever the list and the folders say.
        if (platform::SameFile(destination, texture)) {
            ++report.refused;
            continue;
        }
        host.CopyResult(season, destination);
        ++report.copies;
    }
    return report;
}

}  // namespace hoarvale::batch
