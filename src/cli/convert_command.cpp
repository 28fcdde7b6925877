#include <cstdint>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/base/file_names.h"
#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/files/replacement_file.h"
#include "texture_file/texture_file.h"

namespace hoarvale::cli {

int RunConvertCommand(Arguments arguments, std::ostream &, std::ostream &err, season::SnowGenerator &snow)
{
    const Command *const self = FindCommand("convert");
    const auto words = OperandsWithoutOptions(arguments);
    if (const auto *message = std::get_if<std::string>(&words))
        return ReportUsageError(err, *message, self);
    const auto &values = std::get<std::vector<std::string_view>>(words);
    if (values.size() != 4)
        return ReportUsageError(err, "convert takes a season, a number, a source and a target", self);

    const auto chosen = ParseSeason(values[0]);
    if (const auto *message = std::get_if<std::string>(&chosen))
        return ReportUsageError(err, *message, self);
    const std::optional<std::int32_t> number = ParseSeasonInteger(values[1]);
    if (!number)
        return ReportUsageError(err, "N must be a whole number, not '" + std::string(values[1]) + "'", self);

    const std::filesystem::path source = platform::PathOf(values[2]);
    const std::filesystem::path target = platform::PathOf(values[3]);
    if (platform::FileNameProblem(platform::ExtractFileName(values[3])) == platform::NameProblem::Device)
        return ReportFailure(err, "'" + std::string(values[3]) + "' names a device, which is never written");
    // The temporary files that killed runs left for this target go before this run adds its own.
    platform::RemoveLeftoverReplacements(target);
    const texture_file::RewriteResult result =
        texture_file::RewriteTexture(source, target, std::get<season::Season>(chosen), *number, snow);
    if (!result.Ok())
        return ReportFailure(err, result.Error().Describe());
    // The conversion treats any file as a palette texture; say so when it was not one, so nobody ships a
    // damaged picture without knowing.
    if (const auto &mismatch = result.Mismatch())
        ReportWarning(err, "'" + source.string() + "' is not an 8-bit palette texture (" + *mismatch +
                               "); its bytes 54 to 1077 were rewritten as a colour table");
    return kExitDone;
}

}  // namespace hoarvale::cli
