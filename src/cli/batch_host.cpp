#include "batch_host.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "command_line.h"
#include "platform/core/bitmap_file.h"
#include "platform/core/folders.h"
#include "platform/core/replacement_file.h"
#include "platform/core/source_file.h"
#include "platform/core/sysutils.h"
#include "season/texture_rewrite.h"
#include "texture_file/texture_file.h"

namespace hoarvale::cli {

namespace {

namespace fs = std::filesystem;

// The window's message for a file it cannot load as a bitmap, with the file named where the message does not.
PassFailure BitmapFailure(platform::BitmapFault fault, const std::string &texture)
{
    const std::string message = platform::BitmapFaultMessage(fault, texture);
    return PassFailure(fault == platform::BitmapFault::CannotOpen ? message : texture + ": " + message);
}

PassFailure TooLarge(const std::string &texture)
{
    return PassFailure(
        texture_file::RewriteError{texture_file::RewriteFailure::SourceTooLarge, texture, {}}.Describe());
}

// Reads the opened texture into the buffer, whose storage serves pass after pass, and checks it as the source preview
// checks a file before it shows it. Only regular files within the rewrite's size limit are read, as a conversion
// would.
void LoadTexture(const std::string &texture, platform::Source in, std::vector<std::uint8_t> &bytes)
{
    if (in.problem == platform::SourceProblem::TooLarge)
        throw TooLarge(texture);
    if (in.problem)
        throw BitmapFailure(platform::BitmapFault::CannotOpen, texture);
    // Room for one byte more than the file had when opened, so a short read shows its end; a file that grew since
    // is read on in larger steps.
    bytes.resize(static_cast<std::size_t>(in.size) + 1);
    std::size_t count = 0;
    for (;;) {
        count += std::fread(bytes.data() + count, 1, bytes.size() - count, in.file.get());
        if (std::ferror(in.file.get()))
            throw BitmapFailure(platform::BitmapFault::StreamRead, texture);
        if (count > season::kMostTextureBytes)
            throw TooLarge(texture);
        if (count < bytes.size())
            break;
        bytes.resize(bytes.size() * 2);
    }
    bytes.resize(count);
    if (const auto fault = platform::CheckBitmapHeaders(bytes))
        throw BitmapFailure(*fault, texture);
}

}  // namespace

CommandLineBatchHost::CommandLineBatchHost(std::string textureFolder, std::string destinationFolder,
                                           settings::SeasonNumbers numbers, season::SnowGenerator &snow,
                                           std::ostream &err)
    : textureFolder_(std::move(textureFolder)),
      destinationFolder_(std::move(destinationFolder)),
      numbers_(numbers),
      snow_(snow),
      err_(err)
{
}

batch::Presence CommandLineBatchHost::FindFile(const std::string &path)
{
    errno = 0;
    platform::Source in = platform::OpenSource(path, season::kMostTextureBytes);
    if (in.problem == platform::SourceProblem::Unreadable) {
        const int reason = errno;
        if (reason == 0 || reason == ENOENT || reason == ENOTDIR)
            return batch::Presence::Missing;
        ReportFailure(err_, "cannot read '" + path + "': " + std::generic_category().message(reason));
        return batch::Presence::Unreadable;
    }
    // A folder is no file; other files that are not regular are found, and refused when selected.
    if (in.problem == platform::SourceProblem::NotAFile) {
        std::error_code error;
        if (fs::is_directory(path, error))
            return batch::Presence::Missing;
    }
    openedPath_ = path;
    opened_ = std::move(in);
    return batch::Presence::Present;
}

void CommandLineBatchHost::Select(const std::string &texture, season::Season season)
{
    platform::Source in =
        texture == openedPath_ ? std::move(opened_) : platform::OpenSource(texture, season::kMostTextureBytes);
    openedPath_.clear();
    // Selecting the file that is selected already changes nothing: its earlier results stay.
    std::string key = SelectionKey(texture);
    if (selected_ && platform::SameText(*selected_, key))
        return;
    selected_.reset();
    LoadTexture(texture, std::move(in), result_);
    // The window converts to winter and then to fall whatever the run's season. Only the run's season is copied,
    // but a fall run still draws the snow of the winter conversion, so that the snow sequence stands where the
    // window's would for whatever runs next; the colour table is all that conversion needs.
    if (season == season::Season::Fall) {
        std::vector<std::uint8_t> front(result_.begin(), result_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                               result_.size(), season::kPixelOffset)));
        season::RewriteTextureBytes(front, season::Season::Winter, numbers_.winter, snow_);
    }
    season::RewriteTextureBytes(result_, season, season == season::Season::Winter ? numbers_.winter : numbers_.fall,
                                snow_);
    // The window shows the result from its work file, which must load as a bitmap too: an empty texture gives a
    // result that does not.
    if (const auto fault = platform::CheckBitmapHeaders(result_))
        throw BitmapFailure(*fault, texture);
    selected_ = std::move(key);
}

std::string CommandLineBatchHost::SelectionKey(const std::string &texture)
{
    // The window's file list knows the selected file by its folder as the system reports it and the entry's name,
    // compared without regard to case; a texture reached by another spelling of the same folder is still the
    // selected one. The folder is resolved once while it stays the same.
    const fs::path path(texture);
    const std::string folder = path.parent_path().string();
    if (folder != keyFolder_ || keyFolderResolved_.empty()) {
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(folder.empty() ? fs::path(".") : fs::path(folder), error);
        keyFolder_ = folder;
        keyFolderResolved_ = error ? folder : resolved.string();
    }
    return platform::JoinPath(keyFolderResolved_, path.filename().string());
}

bool CommandLineBatchHost::FileOrder::operator()(const std::string &a, const std::string &b) const
{
#ifdef _WIN32
    return std::ranges::lexicographical_compare(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
#else
    return a < b;
#endif
}

void CommandLineBatchHost::CopyResult(season::Season, const std::string &destination)
{
    platform::ReplacementFile out(destination);
    if (out.Write(result_) && out.Commit()) {
        written_.insert(destination);
        return;
    }
    ReportFailure(err_, "cannot write '" + destination + "': " + out.Error().message());
    ++failedCopies_;
}

}  // namespace hoarvale::cli
