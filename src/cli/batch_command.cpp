#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "batch/batch_run.h"
#include "batch/texture_list.h"
#include "cli/batch_host.h"
#include "cli/commands.h"
#include "cli/dry_run_host.h"
#include "cli/folder_arguments.h"
#include "cli/printable.h"
#include "cli/starting_settings.h"
#include "platform/base/native_path.h"
#include "platform/files/replacement_file.h"
#include "settings/locations.h"

namespace hoarvale::cli {

namespace {

struct BatchOptions {
    std::optional<season::Season> season;
    std::optional<std::string> out;
    std::optional<std::string> textures;
    std::optional<std::string> list;
    std::optional<std::int32_t> winter;
    std::optional<std::int32_t> fall;
    bool dryRun = false;
};

// The word that stands for standard input as the list.
constexpr std::string_view kStandardInput = "-";

// The words after "batch"; a usage message when they are wrong. "--" ends the options.
std::variant<BatchOptions, std::string> ParseBatchOptions(Arguments arguments)
{
    BatchOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !IsOption(word)) {
            if (options.season)
                return "batch takes one season, not '" + std::string(word) + "' as well";
            auto parsed = ParseSeason(word);
            if (auto *message = std::get_if<std::string>(&parsed))
                return std::move(*message);
            options.season = std::get<season::Season>(parsed);
            continue;
        }
        if (word == "--dry-run") {
            options.dryRun = true;
            continue;
        }
        std::optional<std::string> *folderOrFile = word == "--out"        ? &options.out
                                                   : word == "--textures" ? &options.textures
                                                   : word == "--list"     ? &options.list
                                                                          : nullptr;
        std::optional<std::int32_t> *number = word == "--winter" ? &options.winter
                                              : word == "--fall" ? &options.fall
                                                                 : nullptr;
        if (folderOrFile == nullptr && number == nullptr)
            return "unknown option '" + std::string(word) + "'";
        if (i + 1 == arguments.size())
            return std::string(word) + " needs a value";
        const std::string_view value = arguments[++i];
        if (folderOrFile != nullptr) {
            if (value.empty())
                return std::string(word) + " needs a value";
            *folderOrFile = std::string(value);
        } else if (!(*number = ParseSeasonInteger(value))) {
            return std::string(word) + " must be a whole number, not '" + std::string(value) + "'";
        }
    }
    if (!options.season)
        return "batch needs a season, " + season::SeasonChoices();
    return options;
}

}  // namespace

int RunBatchCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow)
{
    auto parsed = ParseBatchOptions(arguments);
    if (const auto *message = std::get_if<std::string>(&parsed))
        return ReportUsageError(err, *message, FindCommand("batch"));
    const BatchOptions &options = std::get<BatchOptions>(parsed);

    // What the window would start with where the words leave it open; looking writes nothing.
    settings::StartingSettings starting{options.textures.value_or(""), {}, options.out.value_or("")};
    if (!options.textures || !options.winter || !options.fall || !options.out) {
        // The host is looked up only when a folder may come from it.
        const bool hostNeeded = !options.textures || !options.out;
        auto looked = LookUpStartingSettings(hostNeeded ? settings::LookUpHost() : settings::HostLocations{});
        if (const auto *message = std::get_if<std::string>(&looked))
            return ReportFailure(err, *message);
        WarnAboutUnreadStores(err);
        const settings::StartingSettings &stored = std::get<settings::StartingSettings>(looked);
        starting.textureFolder = options.textures.value_or(stored.textureFolder);
        starting.numbers = stored.numbers;
        starting.destinationFolder = options.out.value_or(stored.destinationFolder);
    }
    starting.numbers.winter = options.winter.value_or(starting.numbers.winter);
    starting.numbers.fall = options.fall.value_or(starting.numbers.fall);
    // An empty folder would put the textures in the root; ask for one instead.
    if (starting.textureFolder.empty())
        return ReportFailure(err, "no texture folder is stored and the simulator was not found; name one with "
                                  "--textures DIR");
    std::error_code error;
    // A folder named on the command line must be there; a stored one that is gone only finds no textures, as in
    // the window.
    for (const std::optional<std::string> &folder : {options.textures, options.out}) {
        if (!folder)
            continue;
        if (const auto problem = FolderArgumentProblem(*folder))
            return ReportFailure(err, *problem);
    }
    if (options.textures && !std::filesystem::is_directory(platform::PathOf(*options.textures), error))
        return ReportFailure(err, "'" + *options.textures + "' is not a folder");
    // The list beside the program is a file, as the window reads it; one the user names may come through a pipe.
    const std::string listName = options.list.value_or(settings::ResolveProgramLocations().listFilePath);
    batch::TextureList list =
        options.list == kStandardInput ? batch::TextureList::FromStandardInput()
        : options.list ? batch::TextureList(platform::PathOf(*options.list), platform::Readable::RegularFileOrPipe)
                       : batch::TextureList(platform::PathOf(listName));
    if (!list.IsOpen())
        return ReportFailure(err, "cannot read the texture list '" + listName + "': " + list.Problem());
    const std::string &destination = starting.destinationFolder;
    const std::filesystem::path destinationPath = platform::PathOf(destination);
    if (std::filesystem::exists(destinationPath, error) && !std::filesystem::is_directory(destinationPath, error))
        return ReportFailure(err, "'" + destination + "' is not a folder");
    // The first thing a user types is a folder that is not there yet. A dry run makes nothing.
    if (!options.dryRun) {
        std::filesystem::create_directories(destinationPath, error);
        if (error)
            return ReportFailure(err, "cannot create the folder '" + destination + "': " + error.message());
    }

    // Only the results are written, so only the front of each texture is read and the kernel copies the rest.
    batch::TextureSelection selection(snow, texture_file::Holding::Front);
    std::optional<CommandLineBatchHost> writing;
    std::optional<DryRunBatchHost> dryRun;
    if (options.dryRun)
        dryRun.emplace(starting.textureFolder, destination, starting.numbers, out, err);
    else
        writing.emplace(starting.textureFolder, destination, starting.numbers, err);
    CommandLineBatchHost &host = dryRun ? static_cast<CommandLineBatchHost &>(*dryRun) : *writing;
    const batch::BatchReport report = batch::RunBatch(list, *options.season, selection, host);
    if (report.failure) {
        // The run ends here as the window's does; what earlier passes wrote stays.
        const platform::FileError &failure = *report.failure;
        // The texture itself is a bitmap when only its result is not one: say which result failed.
        if (report.failedResult)
            return ReportFailure(err, "the " + std::string(season::SeasonName(*report.failedResult)) + " result of " +
                                          failure.path + ": " + failure.Message());
        return ReportFailure(err, failure.NamesTheFile() ? failure.Message() : failure.path + ": " + failure.Message());
    }
    if (!list.ReadAnything())
        ReportWarning(err, "the texture list '" + listName + "' is empty");

    if (options.dryRun)
        out << "dry run: " << host.Written() << " " << season::SeasonName(*options.season)
            << " textures would be written to " << Printable(destination) << ", " << dryRun->Replaced()
            << " of them replacing a file";
    else
        out << host.Written() << " " << season::SeasonName(*options.season) << " textures written to "
            << Printable(destination);
    out << "; " << report.missing << " listed names not found";
    if (report.unreadable > 0)
        out << "; " << report.unreadable << " listed textures unreadable";
    if (report.refused > 0)
        out << "; " << report.refused << " names refused";
    out << "\n";
    return host.FailedWrites() > 0 || report.unreadable > 0 ? kExitFailed : kExitDone;
}

}  // namespace hoarvale::cli
