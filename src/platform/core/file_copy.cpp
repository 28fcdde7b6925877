#include "file_copy.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

#include "replacement_file.h"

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
    if (failIfExists && fs::exists(fs::symlink_status(target, error)))
        return false;
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;

    ReplacementFile out(target);
    std::array<char, kBlockBytes> block{};
    while (in && !out.Error()) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        out.Write(std::span(reinterpret_cast<const std::uint8_t *>(block.data()), got));
    }
    return !in.bad() && out.Commit();
}

}  // namespace hoarvale::platform
