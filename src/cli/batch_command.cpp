#include <algorithm>
#include <array>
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
    // A number a season, given as "--SEASON N", indexed by season::SeasonIndex.
    std::array<std::optional<std::int32_t>, season::kSeasons.size()> numbers;
    bool dryRun = false;
};

// The word that stands for standard input as the list.
constexpr std::string_view kStandardInput = "-";

// The options and the season of "batch"; a usage message when they are wrong.
std::variant<BatchOptions, std::string> ParseBatchOptions(const Words &words)
{
    BatchOptions options;
    if (words.operands.size() > 1)
        return "batch takes one season, not '" + std::string(words.operands[1]) + "' as well";
    if (words.operands.empty())
        return "batch needs a season, " + season::SeasonChoices();
    auto parsed = ParseSeason(words.operands.front());
    if (auto *message = std::get_if<std::string>(&parsed))
        return std::move(*message);
    options.season = std::get<season::Season>(parsed);
    options.dryRun = words.Has("--dry-run");
    for (const auto &[name, text] : {std::pair{"--out", &options.out}, std::pair{"--textures", &options.textures},
                                     std::pair{"--list", &options.list}})
        if (const auto value = words.Value(name))
            *text = std::string(*value);
    for (const season::Season season : season::kSeasons) {
        const std::string name = "--" + std::string(season::SeasonName(season));
        const auto value = words.Value(name);
        if (!value)
            continue;
        auto given = ParseSeasonInteger(name, *value);
        if (auto *message = std::get_if<std::string>(&given))
            return std::move(*message);
        options.numbers[season::SeasonIndex(season)] = std::get<std::int32_t>(given);
    }
    return options;
}

// Everything a batch looks at before its first texture, once the settings are read, in the order it meets it: the
// folders named, the list, and DIR, which a real run makes here when it is missing. A dry run passes through here
// as well, making nothing, so that it fails where the real run would, with the same message and exit status. The
// list comes back open, or the message of the first failure.
std::variant<batch::TextureList, std::string> CheckBeforeTheFirstTexture(const BatchOptions &options,
                                                                         const std::string &listName,
                                                                         const std::string &destination)
{
    // A folder named on the command line must be there; a stored one that is gone only finds no textures, as in
    // the window.
    for (const auto &[folder, mustBeThere] : {std::pair{&options.textures, true}, std::pair{&options.out, false}})
        if (auto problem = *folder ? FolderArgumentProblem(**folder, mustBeThere) : std::nullopt)
            return std::move(*problem);
    batch::TextureList list =
        options.list == kStandardInput ? batch::TextureList::FromStandardInput()
        : options.list ? batch::TextureList(platform::PathOf(*options.list), platform::Readable::RegularFileOrPipe)
                       : batch::TextureList(platform::PathOf(listName));
    if (!list.IsOpen())
        return "cannot read the texture list '" + listName + "': " + list.Problem();
    // The first thing a user types is a folder that is not there yet.
    if (auto problem =
            PrepareDestinationFolder(destination, options.dryRun ? MissingFolder::OnlyLook : MissingFolder::Make))
        return std::move(*problem);
    return list;
}

}  // namespace

int RunBatchCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow)
{
    auto parsed = ParseBatchOptions(words);
    if (const auto *message = std::get_if<std::string>(&parsed))
        return ReportUsageError(err, *message, words.command);
    const BatchOptions &options = std::get<BatchOptions>(parsed);

    // What the window would start with where the words leave it open; looking writes nothing.
    settings::StartingSettings starting;
    const bool everyNumberGiven =
        std::ranges::all_of(options.numbers, [](const auto &number) { return number.has_value(); });
    if (!options.textures || !everyNumberGiven || !options.out) {
        // The host is looked up only when a folder may come from it.
        const bool hostNeeded = !options.textures || !options.out;
        auto looked = LookUpStartingSettings(hostNeeded ? settings::LookUpHost() : settings::HostLocations{}, err);
        if (const auto *message = std::get_if<std::string>(&looked))
            return ReportFailure(err, *message);
        starting = std::get<settings::StartingSettings>(looked);
    }
    starting.textureFolder = options.textures.value_or(starting.textureFolder);
    starting.destinationFolder = options.out.value_or(starting.destinationFolder);
    for (const season::Season season : season::kSeasons)
        if (const std::optional<std::int32_t> &given = options.numbers[season::SeasonIndex(season)])
            starting.numbers.Of(season) = *given;
    // An empty folder would put the textures in the root; ask for one instead.
    if (starting.textureFolder.empty())
        return ReportFailure(err, "no texture folder is stored and the simulator was not found; name one with "
                                  "--textures DIR");
    // The list beside the program is a file, as the window reads it; one the user names may come through a pipe.
    const std::string listName = options.list.value_or(settings::ResolveProgramLocations().listFilePath);
    const std::string &destination = starting.destinationFolder;
    if (destination.empty())
        return ReportFailure(err, "no destination folder is stored; name one with --out DIR");
    auto checked = CheckBeforeTheFirstTexture(options, listName, destination);
    if (const auto *message = std::get_if<std::string>(&checked))
        return ReportFailure(err, *message);
    batch::TextureList &list = std::get<batch::TextureList>(checked);

    // Only the results are written, so only the front of each texture is read and the kernel copies the rest.
    batch::TextureSelection selection(snow, texture_file::Holding::Front);
    CommandLineBatchHost host(starting, err, options.dryRun ? &out : nullptr);
    const batch::BatchReport report = batch::RunBatch(list, *options.season, selection, host);
    if (report.stopped)
        return ReportFailure(err, *report.stopped);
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
        out << "dry run: " << report.written << " " << season::SeasonName(*options.season)
            << " textures would be written to " << Printable(destination) << ", " << host.Replaced()
            << " of them replacing a file";
    else
        out << report.written << " " << season::SeasonName(*options.season) << " textures written to "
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
