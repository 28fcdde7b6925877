/*
 * Tells the user what becomes of the textures of a batch run, in one of two ways chosen by
 * dryRun_. When it is null, failed writes and refused destinations go to err_; when it is set, the
 * results that would be written or refused are told there. Unreadable textures go to err_ either
 * way.
 */
#include "cli/batch_host.h"

#include <filesystem>

#include "cli/commands.h"
#include "platform/base/native_path.h"
#include "platform/files/folders.h"
#include "platform/files/replacement_file.h"
#include "texture_file/texture_file.h"

namespace hoarvale::cli {

namespace {

namespace fs = std::filesystem;

const char *RefusalText(batch::Refusal why)
{
    switch (why) {
    case batch::Refusal::LeavesItsFolder:
        return "it reaches outside its folder";
    case batch::Refusal::NoSeasonLetter:
        return "it is too short to carry the season letter";
    case batch::Refusal::IsTheTexture:
        return "its result would be the texture itself";
    }
    return "";
}

}  // namespace

void CommandLineBatchHost::Unreadable(const platform::FileError &error)
{
    ReportFailure(err_, "cannot read '" + error.path + "': " + error.reason.message());
}

// Called for good writes too, which stay silent. The count of failed ones makes RunBatchCommand
// return kExitFailed.
void CommandLineBatchHost::Wrote(const std::string &destination, std::error_code error)
{
    if (!error)
        return;
    ReportFailure(err_, "cannot write '" + destination + "': " + error.message());
    ++failedWrites_;
}

void CommandLineBatchHost::Refused(const std::string &destination, std::error_code reason)
{
    if (dryRun_ != nullptr)
        *dryRun_ << "refused " << Printable(destination) << ": " << reason.message() << "\n";
    else
        ReportWarning(err_, "'" + destination + "' is not replaced: " + reason.message());
}

std::error_code CommandLineBatchHost::WouldWrite(const batch::TextureSelection &selection, season::Season,
                                                 const std::string &destination)
{
    // What the write would find there, by the rules the replacement writes by.
    const fs::path path = platform::PathOf(destination);
    // Both refusals return before told_ is touched, so a refused destination is neither told as
    // written nor counted.
    if (selection.IsTheTexture(destination))
        return texture_file::TextureItselfError();
    using Accepts = platform::ReplacementFile::Accepts;
    if (const std::error_code refused = platform::ReplacementFile::RefusalOf(path, Accepts::FilesOnly))
        return refused;
    // insert gives false for a destination told before, so a second result for it adds no line and
    // no count.
    if (!told_.insert(destination).second)
        return {};
    // A link that leads nowhere is there all the same, and is replaced.
    std::error_code error;
    // symlink_status looks at the link itself, where fs::exists(path) would follow it.
    const bool there = fs::exists(fs::symlink_status(path, error));
    replaced_ += there ? 1 : 0;
    *dryRun_ << (there ? "replace " : "write ") << Printable(destination) << "\n";
    return {};
}

void CommandLineBatchHost::NotFound(const std::string &name)
{
    if (dryRun_ != nullptr)
        *dryRun_ << "not found " << Printable(name) << "\n";
}

// A real run says nothing here; RunBatchCommand's summary still gives the number of refused names.
void CommandLineBatchHost::Refused(const std::string &name, batch::Refusal why)
{
    if (dryRun_ != nullptr)
        *dryRun_ << "refused " << Printable(name) << ": " << RefusalText(why) << "\n";
}

}  // namespace hoarvale::cli
