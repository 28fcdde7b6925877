#include "file_copy.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace hoarvale::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlockBytes = 64 * 1024;

bool CopyBlocks(std::ifstream &in, std::ofstream &out)
{
    std::array<char, kBlockBytes> block{};
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize got = in.gcount();
        if (got > 0 && !out.write(block.data(), got))
            return false;
    }
    return !in.bad();
}

// A name beside the target that no other copy picks at the same time.
fs::path TemporaryBeside(const fs::path &target)
{
    static std::mt19937_64 numbers{std::random_device{}()};
    return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(numbers()) + ".part");
}

}  // namespace

bool CopyFile(const std::string &existingFile, const std::string &newFile, bool failIfExists)
{
    std::error_code error;
    const fs::path source(existingFile);
    const fs::path target(newFile);
    if (existingFile.empty() || newFile.empty() || !fs::is_regular_file(source, error))
        return false;
    if (fs::is_directory(target, error) || (failIfExists && fs::exists(target, error)))
        return false;
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;

    const fs::path partial = TemporaryBeside(target);
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        if (!CopyBlocks(in, out) || !out.flush()) {
            out.close();
            fs::remove(partial, error);
            return false;
        }
    }
    fs::rename(partial, target, error);
    if (error) {
        fs::remove(partial, error);
        return false;
    }
    return true;
}

}  // namespace hoarvale::platform
