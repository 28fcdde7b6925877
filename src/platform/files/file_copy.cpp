#include "platform/files/file_copy.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/base/native_path.h"
#include "platform/files/input_file.h"
#include "platform/files/replacement_file.h"

namespace hoarvale::platform {

namespace fs = std::filesystem;

bool FileCopy(const std::string &existingFile, const std::string &newFile, bool failIfExists)
{
    std::error_code error;
    const fs::path source = PathOf(existingFile);
    const fs::path target = PathOf(newFile);
    if (existingFile.empty() || newFile.empty() || !fs::is_regular_file(source, error))
        return false;
    if (failIfExists && fs::exists(fs::symlink_status(target, error)))
        return false;
    InputFile in = OpenInputFile(source, UINTMAX_MAX);
    if (in.fault)
        return false;

    // The bytes the file held when it was opened: one cut short meanwhile fails rather than give part of it.
    ReplacementFile out(target);
    out.WriteFrom(in.file.get(), 0, in.size);
    return out.Commit();
}

}  // namespace hoarvale::platform
