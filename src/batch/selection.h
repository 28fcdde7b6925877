#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/file_fault.h"
#include "platform/files/folders.h"
#include "season/season.h"
#include "season/season_number.h"
#include "season/snow.h"
#include "texture_file/texture_file.h"

namespace hoarvale::batch {

// What a selection came to: converted, kept because it was the selected texture already, or an error.
struct SelectOutcome {
    std::optional<platform::FileError> error;
    bool converted = false;
    // The season whose result is no bitmap, when the texture itself is one (its colour table written over bit masks
    // or run-length data); the error then names the texture.
    std::optional<season::Season> failedResult;
};

// The selected texture and its two seasons, for the window's previews and work files and for the results a batch
// writes. Selecting finds the file (its own spelling first, else the first in name order that differs only in letter
// case, as the file list finds names), reads it once, checks it by the rules the previews load bitmaps by, and
// converts it to winter and then to fall with the program's one snow generator, each result checked the same way.
// Only one texture and its two results are held at a time. A result differs from its texture only in its colour
// table, so a selection that holds the front keeps the file open and copies the rest of it into each result it
// writes; a texture whose pixels must be read to be checked (run-length data) is held whole all the same.
class TextureSelection {
public:
    explicit TextureSelection(season::SnowGenerator &snow,
                              texture_file::Holding holding = texture_file::Holding::WholeTexture)
        : snow_(snow), holding_(holding)
    {
    }

    // Selects the texture unless it is the selected one already (the same file in any letter case, through any
    // spelling of its folder), which keeps its results. A file that is missing or does not open leaves the selection
    // as it was; after a result that is no bitmap the texture stays held, with no results, for its preview; after
    // any other error nothing is selected. The error is Missing (nothing of that name in any letter case),
    // OnlyAFolder (a folder of the name, and no file of it in another case), Unreadable (it is there but does not open
    // or read; the reason says why), NotAFile (a device or a pipe: never opened, never waited for), TooLarge (beyond
    // season::kMaxTextureBytes), StreamRead (it ends inside its headers) or NotValid (not a bitmap the previews can
    // load, or a result that is none).
    SelectOutcome Select(const std::string &path, season::SeasonNumbers numbers);
    // Selects the texture and converts it again even when it is the selected one, as showing it again does.
    SelectOutcome SelectAgain(const std::string &path, season::SeasonNumbers numbers);

    bool Empty() const { return texture_.Path().empty(); }
    // The selected file as found; empty when nothing is selected.
    const std::string &Path() const { return texture_.Path(); }
    // The bytes held of the texture and of a result: all of them when holding whole textures.
    std::span<const std::uint8_t> Texture() const { return texture_.Held(); }
    std::span<const std::uint8_t> Result(season::Season season) const;
    // The size of the selected texture's file, held or not.
    std::uintmax_t TextureBytes() const { return texture_.Held().size() + texture_.RestBytes(); }
    // Writes the whole result in the destination's place (see platform::ReplacementFile) as the placement says;
    // empty when it worked. A destination that is the selected texture itself, through any link or spelling, is
    // never written over and fails with texture_file::TextureItselfError.
    std::error_code WriteResult(season::Season season, const std::string &destination,
                                const texture_file::ResultPlacement &placement = {}) const;
    // Whether a result written to the destination now would be written over the selected texture (see
    // texture_file::TextureFile::IsAt), for a run that only tells what it would write.
    bool IsTheTexture(const std::string &destination) const;

    // For a run over many names of one folder: a name not found in its own spelling is looked up in this listing of
    // its folder, made once, rather than in a listing of its own (see platform::FolderFiles). None for a selection by
    // hand, which lists the folder afresh.
    void LookUpNamesIn(platform::FolderFiles *files) { folderFiles_ = files; }

    // Forgets the selection; the next one converts whatever it names.
    void Clear();

private:
    // The found file's path with its folder as the system reports it: what tells selections apart.
    std::string KeyOf(const std::string &found);
    void ClearResults();

    season::SnowGenerator &snow_;
    platform::FolderFiles *folderFiles_ = nullptr;
    texture_file::Holding holding_;
    std::string key_;
    texture_file::TextureFile texture_;
    // One result a season, in the order of season::kSeasons.
    std::array<std::vector<std::uint8_t>, season::kSeasons.size()> results_;
    // The folder of the last texture as given and as the system reports it, resolved once while it stays the same.
    std::string keyFolder_;
    std::string keyFolderResolved_;
};

}  // namespace hoarvale::batch
