/*
 * Copies a regular file in 64 KiB blocks into a ReplacementFile for the target. Refusals and read
 * errors return false before Commit; otherwise Commit's answer is the result.
 */
#include "file_copy.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include "replacement_file.h"
#include "source_file.h"

namespace hoarvale::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

bool CopyFile(const std::string &existingFile, const std::string &newFile, bool failIfExists)
{
    std::error_code error;
    const fs::path source(existingFile);
    const fs::path target(newFile);
    if (existingFile.empty() || newFile.empty() || !fs::is_regular_file(source, error))
        return false;
    // symlink_status looks at the link itself, so a link whose target is missing still counts as
    // existing.
    if (failIfExists && fs::exists(fs::symlink_status(target, error)))
        return false;
    Source in = OpenSource(source, UINTMAX_MAX);
    if (in.problem)
        return false;

    ReplacementFile out(target);
    std::array<std::uint8_t, kBlockBytes> block{};
    while (!out.Error()) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), in.file.get());
        // fread gives a short count both at the end and on an error, so this comes before 0 is
        // taken as the end.
        if (std::ferror(in.file.get()))
            return false;
        if (got == 0)
            break;
        out.Write(std::span(block.data(), got));
    }
    return out.Commit();
}

}  // namespace hoarvale::platform
