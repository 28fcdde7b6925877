#include "batch/selection.h"

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/base/exceptions.h"
#include "platform/base/sysutils.h"
#include "platform/bitmap/bitmap_decode.h"
#include "platform/files/folders.h"
#include "platform/files/replacement_file.h"
#include "platform/files/source_file.h"
#include "season/texture_layout.h"
#include "season/texture_rewrite.h"

namespace hoarvale::batch {

namespace {

namespace fs = std::filesystem;

// What a selection that holds the front reads of a texture: the headers and colour table, which the check and the
// rewrite look at, in one read of a page.
constexpr std::size_t kFrontBytes = 4096;
static_assert(kFrontBytes >= platform::kBitmapFrontBytes && kFrontBytes >= season::kPixelOffset);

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

bool IsAbsent(const platform::Source &source)
{
    return source.problem == platform::SourceProblem::Unreadable &&
           (source.reason == std::errc::no_such_file_or_directory || source.reason == std::errc::not_a_directory);
}

// A folder of the texture's name is no texture, as the file list shows none.
bool IsFolder(const platform::Source &source)
{
    return source.problem == platform::SourceProblem::NotAFile && source.reason == std::errc::is_a_directory;
}

class SelectionCategory final : public std::error_category {
public:
    const char *name() const noexcept override { return "texture selection"; }
    std::string message(int) const override { return "the texture being converted is never written over"; }
};

}  // namespace

std::error_code SelectedTextureError()
{
    static const SelectionCategory category;
    return {1, category};
}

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
    // Spellings of one file differ only in letter case, so the path as given tells whether it is the selected one.
    if (!again && !key_.empty() && platform::SameText(KeyOf(path), key_)) {
        if (!FindTexture(path))
            return Failed(SelectionFault::Missing, path);
        return {};
    }
    return Load(path, numbers);
}

std::span<const std::uint8_t> TextureSelection::Result(season::Season season) const
{
    return season == season::Season::Winter ? winter_ : fall_;
}

std::error_code TextureSelection::WriteResult(season::Season season, const std::string &destination) const
{
    platform::ReplacementFile out(destination);
    if (!out.Error() && out.Replaces(path_))
        return SelectedTextureError();
    const bool written = restBytes_ == 0
                             ? out.Write(Result(season))
                             : out.WriteWithFront(Result(season), file_.file.get(), source_.size() + restBytes_);
    if (written && out.Commit())
        return {};
    return out.Error();
}

void TextureSelection::Clear()
{
    // The storage stays for the next texture; only what it holds goes.
    path_.clear();
    key_.clear();
    source_.clear();
    winter_.clear();
    fall_.clear();
    file_ = {};
    restBytes_ = 0;
}

SelectOutcome TextureSelection::Load(const std::string &path, season::SeasonNumbers numbers)
{
    // The path's own spelling is tried first, and costs no look at the folder.
    std::string found = path;
    platform::Source in = platform::OpenSource(found, season::kMostTextureBytes);
    if (IsAbsent(in)) {
        const fs::path given(path);
        const std::optional<fs::path> other = platform::FindEntry(given.parent_path(), given.filename().string());
        if (!other)
            return Failed(SelectionFault::Missing, path);
        found = other->string();
        in = platform::OpenSource(found, season::kMostTextureBytes);
    }
    // A file that is missing or cannot be opened leaves the selection as it was, as a file never selected would.
    if (IsAbsent(in) || IsFolder(in))
        return Failed(SelectionFault::Missing, IsFolder(in) ? path : found);
    if (in.problem == platform::SourceProblem::Unreadable)
        return Failed(SelectionFault::Unreadable, found, in.reason);
    Clear();
    std::optional<platform::SourceProblem> problem;
    platform::FrontCheck check;
    if (holding_ == Holding::Front) {
        problem = platform::ReadFront(in, kFrontBytes, source_);
        // A file shorter than it was when opened is held whole, as far as it goes now.
        if (!problem && source_.size() == kFrontBytes && in.size > kFrontBytes)
            restBytes_ = in.size - kFrontBytes;
        check = platform::CheckBitmapFront(source_, source_.size() + restBytes_);
    }
    if (!problem && !check.settled) {
        restBytes_ = 0;
        problem = platform::ReadRest(in, season::kMostTextureBytes, source_);
        check = platform::CheckBitmapFront(source_, source_.size());
    }
    if (problem) {
        Clear();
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
    if (const auto fault = FaultOf(check.fault)) {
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
        if (const auto fault = FaultOf(platform::CheckBitmapFront(result, result.size() + restBytes_).fault)) {
            Clear();
            return Failed(*fault, found);
        }
    }
    if (restBytes_ > 0)
        file_ = std::move(in);
    key_ = KeyOf(found);
    path_ = std::move(found);
    return {std::nullopt, true};
}

std::string TextureSelection::KeyOf(const std::string &found)
{
    // Split as text: the batch asks for a key for every texture, and making path objects for it was a tenth of the
    // command line's own work.
    const std::string folder = platform::ExtractFileDir(found);
    if (folder != keyFolder_ || keyFolderResolved_.empty()) {
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(folder.empty() ? fs::path(".") : fs::path(folder), error);
        keyFolder_ = folder;
        keyFolderResolved_ = error ? folder : resolved.string();
    }
    return platform::JoinPath(keyFolderResolved_, platform::ExtractFileName(found));
}

}  // namespace hoarvale::batch
