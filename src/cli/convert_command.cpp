#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "cli/commands.h"
#include "platform/base/file_names.h"
#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/files/replacement_file.h"
#include "texture_file/texture_file.h"

namespace hoarvale::cli {

namespace {

namespace fs = std::filesystem;

// The word that stands for standard output as a target.
constexpr std::string_view kStandardOutput = "-";
// The flag that has a season file beside the source replaced.
constexpr std::string_view kForce = "--force";

// What the result may replace. Nothing replaced is kept: a named TARGET is replaced as a copy replaces its target,
// the season file beside the source only with --force, and a read-only file never.
platform::ReplacementFile::Accepts Accepted(bool targetNamed, bool force)
{
    using Accepts = platform::ReplacementFile::Accepts;
    return targetNamed || force ? Accepts::AllButReadOnly : Accepts::Nothing;
}

// Where the result goes: the target as given; or, for a folder or no target at all, the source's season name in
// that folder or beside the source. A message when the source's name cannot carry the season letter.
std::variant<fs::path, std::string> ResultPath(std::string_view source, std::optional<std::string_view> target,
                                               season::Season season)
{
    std::error_code error;
    if (target && !fs::is_directory(platform::PathOf(*target), error))
        return platform::PathOf(*target);
    // Built as text, which is how every path is kept, and only then made a path.
    const std::optional<std::string> name = season::SeasonTextureName(platform::ExtractFileName(source), season);
    if (!name)
        return "'" + std::string(source) + "' has no season name, its name being too short for the season letter; " +
               "name a TARGET file";
    const std::string folder = target ? std::string(*target) : platform::ExtractFilePath(source);
    return platform::PathOf(platform::JoinPath(folder, *name));
}

}  // namespace

int RunConvertCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow)
{
    const Command *const self = FindCommand("convert");
    const auto words = SplitCommandWords(arguments, {kForce});
    if (const auto *message = std::get_if<std::string>(&words))
        return ReportUsageError(err, *message, self);
    const auto &values = std::get<CommandWords>(words).operands;
    const bool force = std::get<CommandWords>(words).Has(kForce);
    if (values.size() != 3 && values.size() != 4)
        return ReportUsageError(err, "convert takes a season, a number, a source and perhaps a target", self);

    const auto chosen = ParseSeason(values[0]);
    if (const auto *message = std::get_if<std::string>(&chosen))
        return ReportUsageError(err, *message, self);
    const season::Season season = std::get<season::Season>(chosen);
    const std::optional<std::int32_t> number = ParseSeasonInteger(values[1]);
    if (!number)
        return ReportUsageError(err, "N must be a whole number, not '" + std::string(values[1]) + "'", self);

    const fs::path source = platform::PathOf(values[2]);
    const std::optional<std::string_view> given = values.size() == 4 ? std::optional(values[3]) : std::nullopt;
    if (given && platform::FileNameProblem(platform::ExtractFileName(*given)) == platform::NameProblem::Device)
        return ReportFailure(err, "'" + std::string(*given) + "' names a device, which is never written");
    texture_file::RewriteResult result;
    if (given == kStandardOutput) {
        // The result's bytes follow whatever was printed before them.
        out.flush();
        result = texture_file::RewriteTexture(source, platform::ReplacementFile::OpenFile{1, platform::PathOf(*given)},
                                              season, *number, snow);
    } else {
        const auto target = ResultPath(values[2], given, season);
        if (const auto *message = std::get_if<std::string>(&target))
            return ReportFailure(err, *message);
        const fs::path &path = std::get<fs::path>(target);
        // The temporary files that killed runs left for this target go before this run adds its own.
        platform::RemoveLeftoverReplacements(path);
        result = texture_file::RewriteTexture(source, path, season, *number, snow, Accepted(given.has_value(), force));
        // Nothing replaced is kept, so a season file nobody named is only replaced when asked for.
        if (!result.Ok() && !given && !force && result.Error().reason == std::errc::file_exists)
            return ReportFailure(err, "'" + platform::TextOf(path) + "' is there already and is left as it is; " +
                                          "convert --force replaces it");
    }
    if (!result.Ok())
        return ReportFailure(err, result.Error().Describe());
    // The conversion treats any file as a palette texture; say so when it was not one, so nobody ships a
    // damaged picture without knowing.
    if (const auto &mismatch = result.Mismatch())
        ReportWarning(err, "'" + platform::TextOf(source) + "' is not an 8-bit palette texture (" + *mismatch +
                               "); its bytes 54 to 1077 were rewritten as a colour table");
    return kExitDone;
}

}  // namespace hoarvale::cli
