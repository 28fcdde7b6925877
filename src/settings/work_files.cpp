#include "settings/work_files.h"

#include <string>

#include "platform/files/user_folders.h"
#include "settings/program_folders.h"

namespace hoarvale::settings {

std::filesystem::path WorkFilePath(season::Season season)
{
    // "tempw.bmp" and "tempf.bmp": the season's letter, as in its results' names.
    return WorkFolder() / ("temp" + std::string(1, season::SeasonLetter(season)) + ".bmp");
}

bool PrepareWorkFolder()
{
    if (!MakeWorkFolder())
        return false;
#ifndef _WIN32
    // Anything planted under a work file's name before the folder was made private goes: work files are only
    // ever regular files, written afresh by each conversion.
    for (const season::Season season : kWindowSeasons) {
        if (!platform::RemoveUnlessRegularFile(WorkFilePath(season)))
            return false;
    }
#endif
    return true;
}

}  // namespace hoarvale::settings
