#include "settings/work_files.h"

#include <string>

#include "platform/files/user_folders.h"

namespace hoarvale::settings {

namespace {

std::filesystem::path WorkFolder();

}  // namespace

std::filesystem::path WorkFilePath(season::Season season)
{
    // "tempw.bmp" and "tempf.bmp": the season's letter, as in its results' names.
    return WorkFolder() / ("temp" + std::string(1, season::SeasonLetter(season)) + ".bmp");
}

#ifdef _WIN32

namespace {

// The root of drive C, where the files once lived, is closed to normal users on current Windows; the user's own
// local application data folder is always theirs to write.
std::filesystem::path WorkFolder()
{
    return platform::LocalAppDataFolder() / "Hoarvale";
}

}  // namespace

bool PrepareWorkFolder()
{
    const std::filesystem::path folder = WorkFolder();
    if (!folder.has_parent_path())
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(std::filesystem::symlink_status(folder, error));
}

#else

namespace {

// Never a fixed name in a shared temporary folder, where another user could plant a link under that name. A
// runtime folder that is not private (XDG_RUNTIME_DIR=/tmp, say) counts as none.
std::filesystem::path WorkFolder()
{
    if (auto runtime = platform::UserRuntimeFolder(); !runtime.empty() && platform::IsPrivateFolder(runtime))
        return runtime / "hoarvale";
    return platform::UserCacheFolder() / "hoarvale";
}

}  // namespace

bool PrepareWorkFolder()
{
    if (!platform::MakePrivateFolder(WorkFolder()))
        return false;
    // Anything planted under a work file's name before the folder was made private goes: work files are only
    // ever regular files, written afresh by each conversion.
    for (const season::Season season : season::kSeasons) {
        if (!platform::RemoveUnlessRegularFile(WorkFilePath(season)))
            return false;
    }
    return true;
}

#endif

}  // namespace hoarvale::settings
