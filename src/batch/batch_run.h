#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "batch/selection.h"
#include "season/season.h"
#include "season/season_number.h"

namespace hoarvale::batch {

class TextureList;

// Why a listed name writes nothing although it was read.
enum class Refusal {
    LeavesItsFolder,  // It names "." or "..", or holds a path delimiter.
    NoSeasonLetter,   // It is too short to carry the season letter.
    IsTheTexture,     // Its result would be the texture it came from.
};

// What a batch run needs from the program that drives it: where textures come from and results go, the numbers,
// and what it shows as the run goes. The window and the command line differ only there; selecting and writing are
// the run's own. Paths are the program's 8-bit texts.
class BatchHost {
public:
    virtual ~BatchHost() = default;

    // Read afresh in every pass: a selection may move the texture folder, and the user the destination.
    virtual std::string TextureFolder() = 0;
    virtual std::string DestinationFolder() = 0;
    // The numbers of the next selection's conversions.
    virtual season::SeasonNumbers Numbers() = 0;
    // Where the files that results replace are kept (see backup_store.h).
    virtual std::filesystem::path BackupStore() = 0;

    // A listed file that is there but cannot be read; the run goes on.
    virtual void Unreadable(const platform::FileError &) {}
    // A listed name with no texture (or a short line, which keeps its line end in the name), and a listed name that
    // writes nothing, as the list has it.
    virtual void NotFound(const std::string & /*name*/) {}
    virtual void Refused(const std::string & /*name*/, Refusal) {}
    // The texture was selected for the run's season: converted, or kept as the selected one. An exception thrown
    // here ends the run and leaves RunBatch.
    virtual void Selected(const TextureSelection &, season::Season, bool /*converted*/) {}
    // Whether the run writes its results. A host that only says what a run would do answers WouldWrite instead of
    // each write, as the write would, and the run keeps no backups and removes no leftover temporary files.
    virtual bool WritesResults() const { return true; }
    virtual std::error_code WouldWrite(const TextureSelection & /*selection*/, season::Season,
                                       const std::string & /*destination*/)
    {
        return {};
    }
    // A result was written to the destination, or failed to be (error set); the run goes on either way.
    virtual void Wrote(const std::string & /*destination*/, std::error_code /*error*/) {}
    // A result was not written because of what stands at its destination (the reason says what); it is counted
    // as refused and the run goes on.
    virtual void Refused(const std::string & /*destination*/, std::error_code /*reason*/) {}
};

// Every piece of the list read is counted once, under the first of these that holds for it; only blank lines, which
// name nothing, are left out.
struct BatchReport {
    // Why the list could not be opened; none when it was.
    std::optional<std::string> listProblem;
    // Why the run stopped before writing into a destination folder: the backup store failed its check, or another
    // run is writing there. Nothing is written then.
    std::optional<std::string> stopped;
    // The texture that could not be selected, which ended the run.
    std::optional<platform::FileError> failure;
    // The season whose result of that texture was no bitmap, when the texture itself was one.
    std::optional<season::Season> failedResult;
    // Listed names with no file in the texture folder, and short lines, which keep their line end in the name and
    // so name no texture.
    int missing = 0;
    int unreadable = 0;  // Listed files that exist but do not open.
    // Names that would leave their folder or are too short for the season letter, and destinations that are the
    // texture itself, anything but a regular file (or a link to one), or a file its owner may not write.
    int refused = 0;
    // The files that results replaced, kept in the backup store.
    std::size_t kept = 0;
    // The results written, or that a run which only tells what it would do would write: a destination written
    // again counts once.
    int written = 0;
};

// Destinations ordered as the system's file names compare: on Windows without regard to letter case.
struct DestinationOrder {
    bool operator()(const std::string &a, const std::string &b) const;
};

// Runs the season's batch over the texture list: up to 294 pieces of the list, each naming a texture in the
// texture folder that is selected and whose season result is written to the destination folder under its name with
// the season letter (SeasonTextureName), replacing a file there once complete. Only nothing or a regular file its
// owner may write (or a link to one) is replaced, and a file replaced is kept first in the host's backup store (see
// BackupRun): a result whose file cannot be kept is not written. A store that fails its check stops the run before
// the first texture, for a host that only tells what it would do too. Before a result is written, the temporary files
// that killed writers left for it go. A texture that cannot be selected (other than one missing or unreadable) ends the
// run, with the results written before it kept. Folders and names are joined as they are, with a delimiter between
// them (platform::JoinPathAlwaysDelimited). A list that cannot be opened does nothing.
BatchReport RunBatch(const std::filesystem::path &listFile, season::Season season, TextureSelection &selection,
                     BatchHost &host);
// The same over a list opened by the caller, such as one on standard input.
BatchReport RunBatch(TextureList &list, season::Season season, TextureSelection &selection, BatchHost &host);

}  // namespace hoarvale::batch
