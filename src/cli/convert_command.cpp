#include <algorithm>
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
#include "platform/files/folders.h"
#include "platform/files/replacement_file.h"
#include "season/texture_layout.h"
#include "texture_file/texture_file.h"

namespace hoarvale::cli {

namespace {

namespace fs = std::filesystem;

// The word that stands for standard input as a source and standard output as a target.
constexpr std::string_view kStandardStream = "-";

// Where the result of one source goes: the target file as given; or, into a folder or with no target at all, the
// source's season name in that folder or beside the source. A message when the source has no name to take it from.
std::variant<fs::path, std::string> ResultPath(std::string_view source, std::optional<std::string_view> folder,
                                               season::Season season)
{
    const std::string name = platform::ExtractFileName(source);
    if (source == kStandardStream)
        return std::string("standard input has no name to take a season name from; name a TARGET file");
    if (!season::HasSeasonLetter(name))
        return "'" + std::string(source) + "' has no season letter (" + season::SeasonLetterChoices() +
               ") as its seventh character to name its result by; name a TARGET file";
    // Built as text, which is how every path is kept, and only then made a path.
    const std::string in = folder ? std::string(*folder) : platform::ExtractFilePath(source);
    return platform::PathOf(platform::JoinPath(in, *season::SeasonTextureName(name, season)));
}

// Converts one source into the result path (a named file, a folder's season name, or none for beside the source),
// or standard output, and reports what went wrong.
int ConvertOne(std::string_view given, std::optional<std::string_view> target, bool intoFolder, bool force,
               season::Season season, std::int32_t number, std::ostream &out, std::ostream &err,
               season::SnowGenerator &snow)
{
    // A source is found as the batch finds a listed name, in any letter case where its own spelling names no file.
    std::string found(given);
    if (given != kStandardStream)
        if (const auto name =
                platform::FolderFiles(platform::ExtractFileDir(given)).Find(platform::ExtractFileName(given)))
            found = platform::JoinPath(platform::ExtractFilePath(given), *name);
    const std::string_view source = found;
    const texture_file::TextureSource from(platform::PathOf(source), source == kStandardStream);
    texture_file::RewriteResult result;
    if (target == kStandardStream) {
        // The result's bytes follow whatever was printed before them.
        out.flush();
        result = texture_file::RewriteTexture(from, platform::ReplacementFile::OpenFile{1, "standard output"}, season,
                                              number, snow);
    } else {
        const bool named = target && !intoFolder;
        const auto path = named ? platform::PathOf(*target) : ResultPath(source, target, season);
        if (const auto *message = std::get_if<std::string>(&path))
            return ReportFailure(err, *message);
        const fs::path &resultPath = std::get<fs::path>(path);
        // The temporary files that killed runs left for this target go before this run adds its own.
        platform::RemoveLeftoverReplacements(resultPath);
        // Nothing replaced is kept: a named TARGET is replaced as a copy replaces its target, the season file beside
        // the source only with --force, and a read-only file never.
        using Accepts = platform::ReplacementFile::Accepts;
        result = texture_file::RewriteTexture(from, resultPath, season, number, snow,
                                              target || force ? Accepts::AllButReadOnly : Accepts::Nothing);
        if (!result.Ok() && !named && !force && result.Error().reason == std::errc::file_exists)
            return ReportFailure(err, "'" + platform::TextOf(resultPath) + "' is there already and is left as it is; " +
                                          "convert --force replaces it");
    }
    if (!result.Ok() && target == kStandardStream && !result.Error().sourceFault)
        return ReportFailure(err, "cannot write to standard output: " + result.Error().reason.message());
    if (!result.Ok())
        return ReportFailure(err, result.Error().Describe());
    // The conversion treats any file as a palette texture; say so when it was not one, so nobody ships a
    // damaged picture without knowing.
    if (const auto &mismatch = result.Mismatch())
        ReportWarning(err, "'" + std::string(source) + "' is not an 8-bit palette texture (" + *mismatch +
                               "); its bytes " + std::to_string(season::kHeaderBytes) + " to " +
                               std::to_string(season::kPixelOffset - 1) + " were rewritten as a colour table");
    return kExitDone;
}

}  // namespace

int RunConvertCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow)
{
    const std::vector<std::string_view> &values = words.operands;
    if (values.size() < 3)
        return ReportUsageError(err, "convert takes a season, a number, a source and perhaps a target", words.command);
    const auto chosen = ParseSeason(values[0]);
    if (const auto *message = std::get_if<std::string>(&chosen))
        return ReportUsageError(err, *message, words.command);
    const auto number = ParseSeasonInteger("N", values[1]);
    if (const auto *message = std::get_if<std::string>(&number))
        return ReportUsageError(err, *message, words.command);

    // As cp takes them: SOURCE, SOURCE TARGET, or SOURCE... DIR.
    const std::span<const std::string_view> sources(values.begin() + 2, values.size() == 3 ? 1 : values.size() - 3);
    const std::optional<std::string_view> target = values.size() == 3 ? std::nullopt : std::optional(values.back());
    if (std::ranges::count(sources, kStandardStream) > 1)
        return ReportUsageError(err, "standard input can be read once", words.command);
    std::error_code error;
    const bool intoFolder = target && target != kStandardStream && fs::is_directory(platform::PathOf(*target), error);
    if (sources.size() > 1 && !intoFolder)
        return ReportFailure(err, "'" + std::string(*target) + "' is not a folder, which several SOURCEs go to");
    if (target && platform::FileNameProblem(platform::ExtractFileName(*target)) == platform::NameProblem::Device)
        return ReportFailure(err, "'" + std::string(*target) + "' names a device, which is never written");
    int code = kExitDone;
    for (const std::string_view source : sources)
        code = std::max(code,
                        ConvertOne(source, target, intoFolder, words.Has("--force"), std::get<season::Season>(chosen),
                                   std::get<std::int32_t>(number), out, err, snow));
    return code;
}

}  // namespace hoarvale::cli
