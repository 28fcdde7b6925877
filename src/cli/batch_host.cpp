#include "batch_host.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "command_line.h"
#include "platform/core/bitmap_file.h"
#include "platform/core/file_masks.h"
#include "platform/core/replacement_file.h"
#include "season/source_file.h"
#include "season/texture_rewrite.h"

namespace hoarvale::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadBytes = 256 * 1024;

// The window's file list knows the selected file by its folder as the system reports it and the entry's name,
// compared without regard to case; a texture reached by another spelling of the same folder is still the selected
// one.
std::string SelectionKey(const std::string &texture)
{
    const fs::path path(texture);
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error);
    return error ? texture : (folder / path.filename()).string();
}

// The window's message for a file it cannot load as a bitmap, with the file named where the message does not.
PassFailure BitmapFailure(platform::BitmapFault fault, const std::string &texture)
{
    const std::string message = platform::BitmapFaultMessage(fault, texture);
    return PassFailure(fault == platform::BitmapFault::CannotOpen ? message : texture + ": " + message);
}

// The texture's bytes, checked as the source preview checks them before it shows the texture. Only regular files
// within the rewrite's size limit are read, as a conversion would.
std::vector<std::uint8_t> LoadTexture(const std::string &texture)
{
    Source in = OpenSource(texture);
    if (in.problem == SourceProblem::TooLarge)
        throw PassFailure(RewriteError{RewriteFailure::SourceTooLarge, texture, {}}.Describe());
    if (in.problem)
        throw BitmapFailure(platform::BitmapFault::CannotOpen, texture);
    std::vector<std::uint8_t> bytes;
    std::size_t count = 0;
    do {
        bytes.resize(count + kReadBytes);
        count += std::fread(bytes.data() + count, 1, kReadBytes, in.file.get());
        if (std::ferror(in.file.get()))
            throw BitmapFailure(platform::BitmapFault::StreamRead, texture);
        // A texture that grows while it is read is held to the same limit.
        if (count > kMostTextureBytes)
            throw PassFailure(RewriteError{RewriteFailure::SourceTooLarge, texture, {}}.Describe());
    } while (!std::feof(in.file.get()));
    bytes.resize(count);
    if (const auto fault = platform::CheckBitmapHeaders(bytes))
        throw BitmapFailure(*fault, texture);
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
    std::string key = SelectionKey(texture);
    if (selected_ && platform::SameFileName(*selected_, key))
        return;
    selected_ = std::move(key);
    result_.clear();
    std::vector<std::uint8_t> bytes = LoadTexture(texture);
    // Only the run's season is copied, and the fall conversion draws no snow, so the other season is left out.
    RewriteTextureBytes(bytes, season, season == Season::Winter ? numbers_.winter : numbers_.fall, snow_);
    // The window shows the result from its work file, which must load as a bitmap too: an empty texture gives a
    // result that does not.
    if (const auto fault = platform::CheckBitmapHeaders(bytes))
        throw BitmapFailure(*fault, texture);
    result_ = std::move(bytes);
}

void CommandLineBatchHost::CopyResult(Season, const std::string &destination)
{
    platform::ReplacementFile out(destination);
    if (out.Write(result_) && out.Commit()) {
        ++written_;
        return;
    }
    ReportFailure(err_, "cannot write '" + destination + "': " + out.Error().message());
    ++failedCopies_;
}

}  // namespace hoarvale::cli
