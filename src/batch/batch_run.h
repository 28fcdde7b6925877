#pragma once

#include <filesystem>
#include <string>

#include "season/season.h"

namespace hoarvale::batch {

// Whether a listed texture is there to be selected.
enum class Presence { Missing, Unreadable, Present };

// What a batch run needs from the program that drives it. The window implements it with its file list and work
// files, the command line with its own conversions. Paths are the program's 8-bit texts.
class BatchHost {
public:
    virtual ~BatchHost() = default;

    // Read afresh in every pass: a selection may move the texture folder, and the user the destination.
    virtual std::string TextureFolder() = 0;
    virtual std::string DestinationFolder() = 0;

    // Is there a file here that opens for reading? A folder is not one; a file that exists but does not open is
    // unreadable.
    virtual Presence FindFile(const std::string &path);

    // Makes the texture the selected one, converting it to both seasons unless it is selected already, and shows
    // the run's season. An exception thrown here ends the run and leaves RunBatch.
    virtual void Select(const std::string &texture, season::Season season) = 0;

    // Copies the season's result of the selected texture to the destination, replacing a file there. A failure is
    // the host's to report or to ignore; the run goes on.
    virtual void CopyResult(season::Season season, const std::string &destination) = 0;
};

// Every piece of the list read is counted once, under the first of these that holds for it; only blank lines, which
// name nothing, are left out.
struct BatchReport {
    bool listOpened = false;
    std::string listProblem;  // Why the list could not be opened.
    int copies = 0;           // Results handed to CopyResult.
    // Listed names with no file in the texture folder, and short lines, which keep their line end in the name and
    // so name no texture.
    int missing = 0;
    int unreadable = 0;  // Listed files that exist but do not open.
    // Names that would leave their folder or are too short for the season letter, and destinations that are the
    // texture itself.
    int refused = 0;
};

// Runs the season's batch over the texture list: up to 294 pieces of the list, each naming a texture in the
// texture folder that is selected and whose season result is copied to the destination folder under its name with
// the season letter (SeasonTextureName). Folders and names are joined as they are, with a delimiter between them
// (platform::JoinPathAlwaysDelimited). A list that cannot be opened does nothing.
BatchReport RunBatch(const std::filesystem::path &listFile, season::Season season, BatchHost &host);

}  // namespace hoarvale::batch
