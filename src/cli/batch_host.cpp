#include "batch_host.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/bitmap_file.h"
#include "platform/core/file_masks.h"
#include "platform/core/replacement_file.h"
#include "season/texture_rewrite.h"

namespace hoarvale::cli {

namespace {

namespace fs = std::filesystem;

// The window's file list knows a selected file by its folder as the system reports it and its name, compared
// without regard to case; a texture reached by another spelling of the same folder is still the selected one.
std::string SelectionKey(const std::string &texture)
{
    const fs::path path(texture);
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error);
    return error ? texture : (folder / path.filename()).string();
}

std::string FaultMessage(platform::BitmapFault fault, const std::string &texture)
{
    switch (fault) {
    case platform::BitmapFault::CannotOpen:
        return "Cannot open file " + texture;
    case platform::BitmapFault::StreamRead:
        return texture + ": Stream read error";
    case platform::BitmapFault::NotValid:
        break;
    }
    return texture + ": Bitmap image is not valid";
}

// The texture's bytes, checked as the source preview checks them before it shows the texture.
std::vector<std::uint8_t> LoadTexture(const std::string &texture)
{
    std::error_code error;
    const fs::file_status status = fs::status(texture, error);
    if (error || !fs::is_regular_file(status))
        throw PassFailure("Cannot open file " + texture);
    if (fs::file_size(texture, error) > kMostTextureBytes)
        throw PassFailure(texture + ": larger than 64 MiB, the most a texture may hold");
    std::ifstream in(texture, std::ios::binary);
    if (!in)
        throw PassFailure("Cannot open file " + texture);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad())
        throw PassFailure(texture + ": Stream read error");
    if (const auto fault = platform::CheckBitmapHeaders(bytes))
        throw PassFailure(FaultMessage(*fault, texture));
    return bytes;
}

}  // namespace

CommandLineBatchHost::CommandLineBatchHost(std::string textureFolder, std::string destinationFolder,
                                           app::SeasonNumbers numbers, SnowGenerator &snow, std::ostream &err)
    : textureFolder_(std::move(textureFolder)),
      destinationFolder_(std::move(destinationFolder)),
      numbers_(numbers),
      snow_(snow),
      err_(err)
{
}

void CommandLineBatchHost::Select(const std::string &texture, Season season)
{
    // Selecting the file that is selected already changes nothing: its earlier results stay.
    const std::string key = SelectionKey(texture);
    if (selected_ && platform::SameFileName(*selected_, key))
        return;
    selected_ = key;
    result_.clear();
    std::vector<std::uint8_t> bytes = LoadTexture(texture);
    // Only the run's season is written, and the other season's conversion draws no snow, so it is left out.
    RewriteTextureBytes(bytes, season, season == Season::Winter ? numbers_.winter : numbers_.fall, snow_);
    // The window shows the result from its work file, which fails as the source would have.
    if (const auto fault = platform::CheckBitmapHeaders(bytes))
        throw PassFailure(FaultMessage(*fault, texture));
    result_ = std::move(bytes);
}

void CommandLineBatchHost::CopyResult(Season, const std::string &destination)
{
    platform::ReplacementFile out(destination);
    if (out.Write(result_) && out.Commit()) {
        ++written_;
        return;
    }
    err_ << "hoarvale: cannot write '" << destination << "': " << out.Error().message() << "\n";
    ++failedCopies_;
}

}  // namespace hoarvale::cli
