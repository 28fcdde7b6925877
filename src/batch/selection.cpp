#include "batch/selection.h"

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/base/sysutils.h"
#include "platform/bitmap/bitmap_decode.h"
#include "platform/files/folders.h"
#include "platform/files/input_file.h"
#include "season/texture_layout.h"
#include "season/texture_rewrite.h"

namespace hoarvale::batch {

namespace {

namespace fs = std::filesystem;

using platform::FileFault;

SelectOutcome Failed(FileFault fault, const std::string &path, std::error_code reason = {})
{
    return {platform::FileError{fault, path, reason, season::kMaxTextureBytes}, false, std::nullopt};
}

// The path of the file a path names, found by the file lists' rule (see platform::FolderFiles) among the files of
// its folder, or through the folder's listing given for a run; none when no file has the name. Where the path's own
// spelling has just been found to be no file, only the listing is asked, so a missing name is looked for once.
std::optional<std::string> FindTexture(const std::string &path, platform::FolderFiles *listed, bool ownSpellingTried)
{
    const std::string folder = platform::ExtractFileDir(path);
    std::optional<platform::FolderFiles> own;
    platform::FolderFiles &files = listed != nullptr && listed->Folder() == folder ? *listed : own.emplace(folder);
    const std::string given = platform::ExtractFileName(path);
    const std::optional<std::string> name = ownSpellingTried ? files.FindInAnotherCase(given) : files.Find(given);
    if (!name)
        return std::nullopt;
    return platform::JoinPath(platform::ExtractFilePath(path), *name);
}

// A folder of the texture's name is no texture, as the file list shows none.
bool IsFolder(const platform::InputFile &file)
{
    return file.fault == FileFault::NotAFile && file.reason == std::errc::is_a_directory;
}

}  // namespace

SelectOutcome TextureSelection::Select(const std::string &path, season::SeasonNumbers numbers)
{
    // Spellings of one file differ only in letter case, so the path as given tells whether it is the selected one.
    if (!key_.empty() && platform::SameFilePath(KeyOf(path), key_)) {
        if (!FindTexture(path, folderFiles_, false))
            return Failed(FileFault::Missing, path);
        return {};
    }
    return SelectAgain(path, numbers);
}

std::span<const std::uint8_t> TextureSelection::Result(season::Season season) const
{
    return results_.at(season::SeasonIndex(season));
}

std::error_code TextureSelection::WriteResult(season::Season season, const std::string &destination,
                                              const texture_file::ResultPlacement &placement) const
{
    if (const auto failed = texture_.WriteResult(Result(season), platform::PathOf(destination), placement))
        return failed->reason;
    return {};
}

bool TextureSelection::IsTheTexture(const std::string &destination) const
{
    return texture_.IsAt(platform::PathOf(destination));
}

void TextureSelection::Clear()
{
    // The storage stays for the next texture; only what it holds goes.
    key_.clear();
    texture_.Clear();
    ClearResults();
}

void TextureSelection::ClearResults()
{
    for (std::vector<std::uint8_t> &result : results_)
        result.clear();
}

SelectOutcome TextureSelection::SelectAgain(const std::string &path, season::SeasonNumbers numbers)
{
    // The path's own spelling is tried first, and costs no look at the folder.
    std::string found = path;
    platform::InputFile in = texture_file::TextureFile::Open(platform::PathOf(found));
    // A folder of the name is no texture, and must not hide a file whose name differs only in letter case.
    if (in.fault == FileFault::Missing || IsFolder(in)) {
        const FileFault none = IsFolder(in) ? FileFault::OnlyAFolder : FileFault::Missing;
        const std::optional<std::string> other = FindTexture(path, folderFiles_, true);
        if (!other)
            return Failed(none, path);
        found = *other;
        in = texture_file::TextureFile::Open(platform::PathOf(found));
    }
    // A file that is missing or cannot be opened leaves the selection as it was, as a file never selected would.
    if (IsFolder(in))
        return Failed(FileFault::OnlyAFolder, path);
    if (in.fault == FileFault::Missing)
        return Failed(FileFault::Missing, found);
    if (in.fault == FileFault::Unreadable)
        return Failed(FileFault::Unreadable, found, in.reason);
    Clear();
    std::optional<FileFault> fault = texture_.Read(std::move(in), found, holding_);
    platform::HeadCheck check;
    if (!fault && holding_ == texture_file::Holding::Front)
        check = platform::CheckBitmapHead(texture_.Held(), texture_.Held().size() + texture_.RestBytes());
    if (!fault && !check.settled) {
        fault = texture_.ReadRest();
        check = platform::CheckBitmapHead(texture_.Held(), texture_.Held().size());
    }
    if (!fault)
        fault = check.fault;
    if (fault) {
        const std::error_code reason = texture_.Reason();
        Clear();
        return Failed(*fault, found, reason);
    }
    // Winter first, then fall, whichever season is wanted: the snow sequence runs on as every selection leaves it.
    for (const season::Season season : season::kSeasons) {
        std::vector<std::uint8_t> &result = results_.at(season::SeasonIndex(season));
        result.assign(texture_.Held().begin(), texture_.Held().end());
        season::RewriteTextureBytes(result, season, numbers.Of(season), snow_);
        // A result must load as a bitmap too: the colour table of an empty texture makes one that does not.
        if (const auto resultFault = platform::CheckBitmapHead(result, result.size() + texture_.RestBytes()).fault) {
            key_.clear();
            ClearResults();
            SelectOutcome failed = Failed(*resultFault, found);
            failed.failedResult = season;
            return failed;
        }
    }
    key_ = KeyOf(found);
    return {std::nullopt, true, std::nullopt};
}

std::string TextureSelection::KeyOf(const std::string &found)
{
    // Split as text, and the folder resolved once while it stays the same: the batch asks for a key for every
    // texture (docs/speed.md).
    const std::string folder = platform::ExtractFileDir(found);
    if (folder != keyFolder_ || keyFolderResolved_.empty()) {
        std::error_code error;
        const fs::path resolved =
            fs::weakly_canonical(folder.empty() ? fs::path(".") : platform::PathOf(folder), error);
        keyFolder_ = folder;
        keyFolderResolved_ = error ? folder : platform::TextOf(resolved);
    }
    return platform::JoinPath(keyFolderResolved_, platform::ExtractFileName(found));
}

}  // namespace hoarvale::batch
