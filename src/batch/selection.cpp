#include "selection.h"

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/core/bitmap_decode.h"
#include "platform/core/exceptions.h"
#include "platform/core/folders.h"
#include "platform/core/source_file.h"
#include "platform/core/sysutils.h"
#include "season/texture_layout.h"
#include "season/texture_rewrite.h"

namespace hoarvale::batch {

namespace {

namespace fs = std::filesystem;

SelectOutcome Failed(SelectionFault fault, const std::string &path, std::error_code reason = {})
{
    return {SelectionError{fault, path, reason}, false};
}

std::optional<SelectionFault> FaultOf(const std::optional<platform::BitmapFault> &fault)
{
    if (!fault)
        return std::nullopt;
    switch (*fault) {
    case platform::BitmapFault::StreamRead:
        return SelectionFault::StreamRead;
    case platform::BitmapFault::CannotOpen:
        return SelectionFault::Unreadable;
    case platform::BitmapFault::NotValid:
        break;
    }
    return SelectionFault::NotValid;
}

// The file a path names, found as the file list finds names: none for a folder or when nothing is there. A file in
// the path's own spelling costs one look.
std::optional<std::string> FindTexture(const std::string &path)
{
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    std::string found = path;
    if (!fs::exists(status)) {
        const fs::path given(path);
        const std::optional<fs::path> other = platform::FindEntry(given.parent_path(), given.filename().string());
        if (!other)
            return std::nullopt;
        found = other->string();
        status = fs::status(*other, error);
    }
    if (fs::is_directory(status))
        return std::nullopt;
    return found;
}

}  // namespace

std::string SelectionError::Message() const
{
    switch (fault) {
    case SelectionFault::StreamRead:
        return "Stream read error";
    case SelectionFault::NotValid:
        return "Bitmap image is not valid";
    case SelectionFault::TooLarge:
        return platform::FormatMessage("Cannot open file %s", path) +
               ": larger than 64 MiB, the most a texture may hold";
    case SelectionFault::Missing:
    case SelectionFault::Unreadable:
    case SelectionFault::NotAFile:
        break;
    }
    return platform::FormatMessage("Cannot open file %s", path);
}

bool SelectionError::NamesTheFile() const
{
    return fault != SelectionFault::StreamRead && fault != SelectionFault::NotValid;
}

SelectOutcome TextureSelection::Select(const std::string &path, season::SeasonNumbers numbers)
{
    return Choose(path, numbers, false);
}

SelectOutcome TextureSelection::Convert(const std::string &path, season::SeasonNumbers numbers)
{
    return Choose(path, numbers, true);
}

SelectOutcome TextureSelection::Choose(const std::string &path, season::SeasonNumbers numbers, bool again)
{
    const std::optional<std::string> found = FindTexture(path);
    if (!found)
        return Failed(SelectionFault::Missing, path);
    std::string key = KeyOf(*found);
    if (!again && !key_.empty() && platform::SameText(key, key_))
        return {};
    return Load(*found, std::move(key), numbers);
}

std::span<const std::uint8_t> TextureSelection::Result(season::Season season) const
{
    return season == season::Season::Winter ? winter_ : fall_;
}

void TextureSelection::Clear()
{
    // The storage stays for the next texture; only what it holds goes.
    path_.clear();
    key_.clear();
    source_.clear();
    winter_.clear();
    fall_.clear();
}

SelectOutcome TextureSelection::Load(const std::string &found, std::string key, season::SeasonNumbers numbers)
{
    // A file that is missing or cannot be opened leaves the selection as it was, as a file never selected would.
    platform::Source in = platform::OpenSource(found, season::kMostTextureBytes);
    if (in.problem == platform::SourceProblem::Unreadable) {
        if (in.reason == std::errc::no_such_file_or_directory || in.reason == std::errc::not_a_directory)
            return Failed(SelectionFault::Missing, found);
        return Failed(SelectionFault::Unreadable, found, in.reason);
    }
    Clear();
    if (const auto problem = platform::ReadRest(in, season::kMostTextureBytes, source_)) {
        switch (*problem) {
        case platform::SourceProblem::TooLarge:
            return Failed(SelectionFault::TooLarge, found);
        case platform::SourceProblem::NotAFile:
            return Failed(SelectionFault::NotAFile, found);
        case platform::SourceProblem::Unreadable:
            break;
        }
        return Failed(SelectionFault::Unreadable, found, in.reason);
    }
    if (const auto fault = FaultOf(platform::CheckBitmap(source_))) {
        Clear();
        return Failed(*fault, found);
    }
    // Winter first, then fall, whichever season is wanted: the snow sequence runs on as every selection leaves it.
    for (const season::Season season : {season::Season::Winter, season::Season::Fall}) {
        std::vector<std::uint8_t> &result = season == season::Season::Winter ? winter_ : fall_;
        result.assign(source_.begin(), source_.end());
        season::RewriteTextureBytes(result, season, season == season::Season::Winter ? numbers.winter : numbers.fall,
                                    snow_);
        // A result must load as a bitmap too: the colour table of an empty texture makes one that does not.
        if (const auto fault = FaultOf(platform::CheckBitmap(result))) {
            Clear();
            return Failed(*fault, found);
        }
    }
    path_ = found;
    key_ = std::move(key);
    return {std::nullopt, true};
}

std::string TextureSelection::KeyOf(const std::string &found)
{
    const fs::path path(found);
    const std::string folder = path.parent_path().string();
    if (folder != keyFolder_ || keyFolderResolved_.empty()) {
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(folder.empty() ? fs::path(".") : fs::path(folder), error);
        keyFolder_ = folder;
        keyFolderResolved_ = error ? folder : resolved.string();
    }
    return platform::JoinPath(keyFolderResolved_, path.filename().string());
}

}  // namespace hoarvale::batch
