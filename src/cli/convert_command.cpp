#include <cstdint>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/files/replacement_file.h"
#include "season/texture_header.h"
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

    const std::optional<season::Season> season = season::SeasonFromName(values[0]);
    if (!season)
        return ReportUsageError(err, "the season is 'winter' or 'fall', not '" + std::string(values[0]) + "'", self);
    const std::optional<std::int32_t> number = ParseSeasonInteger(values[1]);
    if (!number)
        return ReportUsageError(err, "N must be a whole number, not '" + std::string(values[1]) + "'", self);

    const std::filesystem::path source(values[2]);
    const std::filesystem::path target(values[3]);
    // The temporary files that killed runs left for this target go before this run adds its own.
    platform::RemoveLeftoverReplacements(target);
    if (const texture_file::RewriteResult result = texture_file::RewriteTexture(source, target, *season, *number, snow);
        !result.Ok())
        return ReportFailure(err, result.Error().Describe());
    // The conversion treats any file as a palette texture; say so when it was not one, so nobody ships a
    // damaged picture without knowing.
    if (const auto header = texture_file::ReadTextureHeader(source))
        if (const auto mismatch = season::TextureMismatch(*header))
            ReportWarning(err, "'" + source.string() + "' is not an 8-bit palette texture (" + *mismatch +
                                   "); its bytes 54 to 1077 were rewritten as a colour table");
    return kExitDone;
}

}  // namespace hoarvale::cli
