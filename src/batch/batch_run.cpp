#include "batch/batch_run.h"

#include <optional>
#include <system_error>

#include "batch/result_placer.h"
#include "batch/texture_list.h"
#include "platform/base/file_names.h"
#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/files/folders.h"
#include "platform/files/replacement_file.h"

namespace hoarvale::batch {

namespace {

// A line of nothing but its line end.
bool IsBlank(const std::string &name)
{
    return !name.empty() && name.find_first_not_of("\r\n") == std::string::npos;
}

// A list line names a file of its own in the texture folder and the destination folder, or it is refused: never
// another folder's file, a device, a stream, a pattern, or a file this system opens under another name.
bool IsRefused(const std::string &named)
{
    return !named.empty() && platform::FileNameProblem(named) != platform::NameProblem::None;
}

// The results of one run on their way to their places (see ResultPlacer), with the host told of each in list order.
class ResultsOnTheirWay {
public:
    ResultsOnTheirWay(BatchHost &host, season::Season season) : host_(host)
    {
        if (host.WritesResults())
            placer_.emplace(host.BackupStore(), season);
    }

    // Tells the host what became of the results placed so far; with `everything`, of all handed over. The host hears
    // of every result before anything that follows it in the list, but for the next texture's selection.
    void Tell(bool everything = true)
    {
        if (placer_)
            for (ResultPlacer::Placed &placed : placer_->Done(everything))
                host_.Wrote(placed.destination, placed.error);
    }

    // Before a texture of the folder is read: a result of this run there is read only once it is in place. Whether
    // the folders are one is found once while they stay the same.
    void BeforeReading(const std::string &textureFolder)
    {
        if (!placer_ || !placer_->HoldsAny())
            return;
        if (textureFolder != checkedTextureFolder_ || placingFolder_ != checkedPlacingFolder_) {
            checkedTextureFolder_ = textureFolder;
            checkedPlacingFolder_ = placingFolder_;
            oneFolder_ = platform::SameFolder(textureFolder, placingFolder_) ||
                         platform::SameFile(platform::PathOf(textureFolder), platform::PathOf(placingFolder_));
        }
        if (oneFolder_)
            Tell();
    }

    // Writes the selected texture's result beside the destination and hands it over to be placed; the error when it
    // was not written, once the host has heard of every result before it. It looks at the destination only once
    // any result before it there is in place.
    std::error_code Write(const TextureSelection &selection, season::Season season, const std::string &folder,
                          const std::string &destination)
    {
        if (placer_->HoldsAny() && (folder != placingFolder_ || placer_->Holds(destination)))
            Tell();
        WrittenResult result = selection.WriteResultBeside(season, destination, placer_->Placement());
        if (result.error) {
            Tell();
            return result.error;
        }
        placingFolder_ = folder;
        placer_->Place(std::move(result.file), destination);
        Tell(false);
        return {};
    }

private:
    BatchHost &host_;
    std::optional<ResultPlacer> placer_;
    // The destination folder of the results handed over, and whether a texture folder is the same folder.
    std::string placingFolder_;
    std::string checkedTextureFolder_;
    std::string checkedPlacingFolder_;
    bool oneFolder_ = false;
};

}  // namespace

BatchReport RunBatch(const std::filesystem::path &listFile, season::Season season, TextureSelection &selection,
                     BatchHost &host)
{
    TextureList list(listFile);
    return RunBatch(list, season, selection, host);
}

BatchReport RunBatch(TextureList &list, season::Season season, TextureSelection &selection, BatchHost &host)
{
    BatchReport report;
    // A host that only tells what a run would do keeps nothing, prunes nothing and removes no leftovers.
    const bool writes = host.WritesResults();
    ResultsOnTheirWay results(host, season);
    // The leftover temporary files of the destination folder, looked for once while it stays the same.
    std::optional<platform::LeftoverReplacements> leftovers;
    std::string leftoversFolder;
    if (!list.IsOpen())
        report.listProblem = list.Problem();
    try {
        for (int pass = 0; pass < kListPasses; ++pass) {
            // Past the end of the list there is nothing more to do: repeating the last name could convert an output
            // of this very run.
            const std::optional<std::string> name = list.NextName();
            if (!name)
                break;
            if (IsBlank(*name))
                continue;
            // What the line names before its line end, which a short line keeps in the name.
            const std::string named = name->substr(0, name->find_first_of("\r\n"));
            if (IsRefused(named)) {
                ++report.refused;
                results.Tell();
                host.Refused(*name, Refusal::LeavesItsFolder);
                continue;
            }
            // A short line names no texture: not even a file named with the line end is selected.
            if (name->empty() || named.size() != name->size()) {
                ++report.missing;
                results.Tell();
                host.NotFound(*name);
                continue;
            }
            const std::string textureFolder = host.TextureFolder();
            results.BeforeReading(textureFolder);
            const std::string texture = platform::JoinPathAlwaysDelimited(textureFolder, *name);
            const SelectOutcome selected = selection.Select(texture, host.Numbers());
            if (selected.error) {
                results.Tell();
                if (selected.error->fault == platform::FileFault::Missing) {
                    ++report.missing;
                    host.NotFound(*name);
                    continue;
                }
                if (selected.error->fault == platform::FileFault::Unreadable) {
                    ++report.unreadable;
                    host.Unreadable(*selected.error);
                    continue;
                }
                report.failure = selected.error;
                report.failedResult = selected.failedResult;
                break;
            }
            host.Selected(selection, season, selected.converted);

            // A name too short to carry the season letter has no season name to be written under.
            const std::optional<std::string> seasonName = season::SeasonTextureName(*name, season);
            if (!seasonName) {
                ++report.refused;
                results.Tell();
                host.Refused(*name, Refusal::NoSeasonLetter);
                continue;
            }
            const std::string destinationFolder = host.DestinationFolder();
            const std::string destination = platform::JoinPathAlwaysDelimited(destinationFolder, *seasonName);
            std::error_code written;
            if (writes) {
                if (!leftovers || leftoversFolder != destinationFolder) {
                    leftovers.emplace(platform::PathOf(destinationFolder));
                    leftoversFolder = destinationFolder;
                }
                leftovers->RemoveFor(platform::PathOf(destination));
                // Never write over the texture just read, whatever the list and the folders say.
                written = results.Write(selection, season, destinationFolder, destination);
                if (!written)
                    continue;
            } else {
                written = host.WouldWrite(selection, season, destination);
            }
            if (written == texture_file::TextureItselfError()) {
                ++report.refused;
                host.Refused(*name, Refusal::IsTheTexture);
                continue;
            }
            if (written == platform::NotAFileError() || written == platform::ReadOnlyError()) {
                ++report.refused;
                host.Refused(destination, written);
                continue;
            }
            host.Wrote(destination, written);
        }
        results.Tell();
    } catch (...) {
        // The results written before whatever ended the run take their places and are told, as they would have been.
        results.Tell();
        throw;
    }
    return report;
}

}  // namespace hoarvale::batch
