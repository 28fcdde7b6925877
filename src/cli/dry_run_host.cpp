/*
 * Answers a batch's calls with lines on out_ in place of files. WouldWrite first looks for a
 * reason to refuse and returns it unprinted; only a destination that passes reaches told_, the
 * count in replaced_ and the output. The NotFound and Refused calls just print and leave that
 * state alone. Paths and names go through Printable, so a line feed in one cannot split its line.
 */
#include "cli/dry_run_host.h"

#include <cerrno>
#include <filesystem>
#include <utility>

#include "cli/printable.h"
#include "platform/base/native_path.h"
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

// out_ is kept as a reference, so the stream must outlive the host.
DryRunBatchHost::DryRunBatchHost(std::string textureFolder, std::string destinationFolder,
                                 season::SeasonNumbers numbers, std::ostream &out, std::ostream &err)
    : CommandLineBatchHost(std::move(textureFolder), std::move(destinationFolder), numbers, err), out_(out)
{
}

std::error_code DryRunBatchHost::WouldWrite(const batch::TextureSelection &selection, season::Season,
                                            const std::string &destination)
{
    // What the write would find there, by the rules the replacement writes by.
    const fs::path path = platform::PathOf(destination);
    if (selection.IsTheTexture(destination))
        return texture_file::TextureItselfError();
    using Accepts = platform::ReplacementFile::Accepts;
    if (const std::error_code refused = platform::ReplacementFile::RefusalOf(path, Accepts::FilesOnly))
        return refused;
    // Destinations that DestinationOrder holds equal share one entry: a second write to an
    // existing file succeeds silently, and replaced_ stays at 1, not 2. Refused destinations never
    // get here, so a repeat is checked and refused again.
    if (!told_.insert(destination).second)
        return {};
    // A link that leads nowhere is there all the same, and is replaced.
    std::error_code error;
    // The error argument keeps a failed look from throwing.
    const bool there = fs::exists(fs::symlink_status(path, error));
    replaced_ += there ? 1 : 0;
    out_ << (there ? "replace " : "write ") << Printable(destination) << "\n";
    return {};
}

void DryRunBatchHost::Refused(const std::string &destination, std::error_code reason)
{
    out_ << "refused " << Printable(destination) << ": " << reason.message() << "\n";
}

void DryRunBatchHost::NotFound(const std::string &name)
{
    out_ << "not found " << Printable(name) << "\n";
}

void DryRunBatchHost::Refused(const std::string &name, batch::Refusal why)
{
    out_ << "refused " << Printable(name) << ": " << RefusalText(why) << "\n";
}

}  // namespace hoarvale::cli
