#include <filesystem>
#include <optional>
#include <string>

#include "app/settings/locations.h"
#include "app/settings/stored_settings.h"
#include "batch/batch_run.h"
#include "batch_host.h"
#include "commands.h"
#include "platform/core/exceptions.h"

namespace hoarvale::cli {

namespace {

struct BatchOptions {
    std::optional<Season> season;
    std::string out;
    std::optional<std::string> textures;
    std::optional<std::string> list;
    std::optional<std::int32_t> winter;
    std::optional<std::int32_t> fall;
};

// The words after "batch"; a usage message when they are wrong.
std::variant<BatchOptions, std::string> ParseBatchOptions(Arguments arguments)
{
    BatchOptions options;
    bool outGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        if (!IsOption(word)) {
            if (options.season)
                return "batch takes one season, not '" + std::string(word) + "' as well";
            options.season = SeasonFromName(word);
            if (!options.season)
                return "the season is 'winter' or 'fall', not '" + std::string(word) + "'";
            continue;
        }
        if (i + 1 == arguments.size())
            return std::string(word) + " needs a value";
        const std::string_view value = arguments[++i];
        if (word == "--out") {
            options.out = value;
            outGiven = true;
        } else if (word == "--textures") {
            options.textures = std::string(value);
        } else if (word == "--list") {
            options.list = std::string(value);
        } else if (word == "--winter" || word == "--fall") {
            const std::optional<std::int32_t> number = ParseSeasonInteger(value);
            if (!number)
                return std::string(word) + " must be a whole number, not '" + std::string(value) + "'";
            (word == "--winter" ? options.winter : options.fall) = number;
        } else {
            return "unknown option '" + std::string(word) + "'";
        }
    }
    if (!options.season)
        return std::string("batch needs a season, winter or fall");
    if (!outGiven || options.out.empty())
        return std::string("batch needs --out DIR, the folder the results go to");
    return options;
}

}  // namespace

int RunBatch(Arguments arguments, std::ostream &out, std::ostream &err, SnowGenerator &snow)
{
    const Command *const self = FindCommand("batch");
    auto parsed = ParseBatchOptions(arguments);
    if (const auto *message = std::get_if<std::string>(&parsed))
        return ReportUsageError(err, *message, self);
    const BatchOptions &options = std::get<BatchOptions>(parsed);

    // What the window would start with where the words leave it open; looking writes nothing.
    std::string textureFolder = options.textures.value_or("");
    app::SeasonNumbers numbers;
    if (!options.textures || !options.winter || !options.fall) {
        try {
            const auto store = app::OpenSettingsStore(platform::RegistryAccess::Read);
            if (!options.textures)
                textureFolder = app::ReadTextureFolder(*store, app::TextureFolderOf(app::LookUpHostFolder()));
            numbers = app::ReadSeasonNumbers(*store);
        } catch (const platform::Exception &error) {
            return ReportFailure(err, error.Message());
        }
    }
    numbers.winter = options.winter.value_or(numbers.winter);
    numbers.fall = options.fall.value_or(numbers.fall);
    if (textureFolder.empty())
        return ReportFailure(err, "no texture folder is stored and the simulator was not found; name one with "
                                  "--textures DIR");
    const std::string listFile = options.list ? *options.list : app::ResolveProgramLocations().listFilePath;

    std::error_code error;
    if (!std::filesystem::is_directory(options.out, error))
        return ReportFailure(err, "'" + options.out + "' is not a folder");

    CommandLineBatchHost host(textureFolder, options.out, numbers, snow, err);
    batch::BatchReport report;
    try {
        report = batch::RunBatch(listFile, *options.season, host);
    } catch (const PassFailure &failure) {
        // The run ends here as the window's does; what earlier passes wrote stays.
        return ReportFailure(err, failure.what());
    }
    if (!report.listOpened)
        return ReportFailure(err, "cannot read the texture list '" + listFile + "'");

    out << host.Written() << " " << SeasonName(*options.season) << " textures written to " << options.out << "; "
        << report.missing << " listed names not found";
    if (report.refused > 0)
        out << "; " << report.refused << " names refused";
    out << "\n";
    return host.FailedCopies() > 0 ? kExitFailed : kExitDone;
}

}  // namespace hoarvale::cli
