/*
 * Builds the window's texts for a batch, a save and an undo as plain strings, from the counts and
 * reports handed in; nothing is kept between calls. The batch and undo texts open with a fixed
 * part, and a clause for another outcome is joined on with a semicolon only when its count is
 * above zero. Counted picks the noun form, while verbs and pronouns that depend on a number are
 * chosen where they are used.
 */
#include "app/status_texts.h"

#include <algorithm>
#include <cstddef>

namespace hoarvale::app {

namespace {

// Both forms are whole phrases, since the plural may fall inside one: 1 gives "1 replaced file
// kept", 3 gives "3 replaced files kept". Zero takes the plural.
std::string Counted(std::size_t count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A long list would push the box's buttons off the screen; the rest is counted.
constexpr std::size_t kNamesListed = 15;

}  // namespace

std::string BatchStatus(const BatchCounts &counts)
{
    std::string text = std::to_string(counts.written) + " " + std::string(season::SeasonName(counts.season)) +
                       " textures written to " + counts.folder;
    if (counts.kept > 0)
        text += "; " + Counted(static_cast<std::size_t>(counts.kept), "replaced file kept", "replaced files kept") +
                " (right-click a batch button to undo)";
    if (counts.unwritten > 0)
        text += "; " + Counted(static_cast<std::size_t>(counts.unwritten), "result", "results") + " not written";
    return text;
}

std::string SavedStatus(const std::string &file)
{
    return "Saved " + file;
}

std::string UndoStatus(const batch::RestoreReport &report)
{
    using Outcome = batch::RestoredFile::Outcome;
    const std::size_t putBack = report.Count(Outcome::PutBack);
    const std::size_t changed = report.Count(Outcome::Changed);
    const std::size_t failed = report.Count(Outcome::Failed);
    // This may be the end of the list. It is read only under failed > 0, when the same list is
    // known to hold such a file.
    const auto firstFailed = std::ranges::find(report.files, Outcome::Failed, &batch::RestoredFile::outcome);
    std::string text = "Put back " + Counted(putBack, "file", "files") + " the batch replaced in " + report.folder;
    if (changed > 0)
        text += "; " + Counted(changed, "file that changed", "files that changed") + " since left as " +
                (changed == 1 ? "it is" : "they are");
    if (failed > 0)
        text += "; " + Counted(failed, "file", "files") + " not put back (" + firstFailed->name + ": " +
                firstFailed->reason.message() + ")";
    return text;
}

std::string ChangedFilesQuestion(const std::string &folder, const std::vector<std::string> &changed)
{
    std::string text = Counted(changed.size(), "file", "files") + " in " + folder +
                       (changed.size() == 1 ? " has" : " have") + " changed since the last batch:\n";
    // Up to 15 names are all listed and no tail follows; of 18 names, 15 are listed and the tail
    // says "... and 3 more".
    const std::size_t listed = std::min(changed.size(), kNamesListed);
    for (std::size_t i = 0; i < listed; ++i)
        text += "\n" + changed[i];
    if (changed.size() > listed)
        text += "\n... and " + std::to_string(changed.size() - listed) + " more";
    const bool one = changed.size() == 1;
    text += "\n\nPut back what the batch replaced there too? No leaves " +
            std::string(one ? "it as it is" : "them as they are") + " and puts back only the others.";
    return text;
}

}  // namespace hoarvale::app
