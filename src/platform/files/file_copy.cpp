#include "platform/files/file_copy.h"

#include <cstdint>
#include <filesystem>

#include "platform/base/file_fault.h"
#include "platform/base/native_path.h"
#include "platform/files/input_file.h"
#include "platform/files/replacement_file.h"

namespace hoarvale::platform {

namespace fs = std::filesystem;

std::string CopyFailure::Message() const
{
    const std::string named = side == Side::Source ? CannotOpenFileMessage(file) : CannotCreateFileMessage(file);
    return named + ": " + reason.message();
}

std::optional<CopyFailure> FileCopy(const std::string &existingFile, const std::string &newFile, bool failIfExists)
{
    using enum CopyFailure::Side;
    std::error_code error;
    if (existingFile.empty())
        return CopyFailure{Source, existingFile, std::make_error_code(std::errc::no_such_file_or_directory)};
    if (newFile.empty())
        return CopyFailure{Destination, newFile, std::make_error_code(std::errc::no_such_file_or_directory)};
    const fs::path source = PathOf(existingFile);
    const fs::path target = PathOf(newFile);
    const fs::file_status status = fs::status(source, error);
    if (!fs::exists(status))
        return CopyFailure{Source, existingFile,
                           error ? error : std::make_error_code(std::errc::no_such_file_or_directory)};
    if (!fs::is_regular_file(status))
        return CopyFailure{
            Source, existingFile,
            std::make_error_code(fs::is_directory(status) ? std::errc::is_a_directory : std::errc::invalid_argument)};
    if (failIfExists && fs::exists(fs::symlink_status(target, error)))
        return CopyFailure{Destination, newFile, std::make_error_code(std::errc::file_exists)};
    InputFile in = OpenInputFile(source, UINTMAX_MAX);
    if (in.fault)
        return CopyFailure{Source, existingFile,
                           in.reason ? in.reason : std::make_error_code(std::errc::invalid_argument)};

    // The bytes the file held when it was opened: one cut short meanwhile fails rather than give part of it.
    ReplacementFile out(target);
    out.WriteFrom(in.file.get(), 0, in.size);
    if (!out.Commit())
        return CopyFailure{Destination, newFile, out.Error()};
    return std::nullopt;
}

}  // namespace hoarvale::platform
