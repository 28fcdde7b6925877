#include "platform/files/file_copy.h"

#include <cstdint>

#include "platform/base/file_fault.h"
#include "platform/base/native_path.h"
#include "platform/files/input_file.h"
#include "platform/files/replacement_file.h"

namespace hoarvale::platform {

std::string CopyFailure::Message() const
{
    const std::string named = side == Side::Source ? CannotOpenFileMessage(file) : CannotCreateFileMessage(file);
    return named + ": " + reason.message();
}

std::optional<CopyFailure> FileCopy(const std::string &existingFile, const std::string &newFile, bool failIfExists)
{
    using enum CopyFailure::Side;
    if (newFile.empty())
        return CopyFailure{Destination, newFile, std::make_error_code(std::errc::no_such_file_or_directory)};
    // The reader refuses anything but a regular file, a folder as one.
    InputFile in = OpenInputFile(PathOf(existingFile), UINTMAX_MAX);
    if (in.fault)
        return CopyFailure{Source, existingFile,
                           in.reason ? in.reason : std::make_error_code(std::errc::invalid_argument)};
    // The bytes the file held when it was opened: one cut short meanwhile fails rather than give part of it.
    using Accepts = ReplacementFile::Accepts;
    ReplacementFile out(PathOf(newFile), 0666, failIfExists ? Accepts::Nothing : Accepts::AnyWritable);
    out.WriteFrom(in.file.get(), 0, in.size);
    if (!out.Commit())
        return CopyFailure{Destination, newFile, out.Error()};
    return std::nullopt;
}

}  // namespace hoarvale::platform
