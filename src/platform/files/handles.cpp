// What files and folders through handles are on every system.
#include "platform/files/handles.h"

#include <utility>

#include "platform/base/native_path.h"

namespace hoarvale::platform {

namespace fs = std::filesystem;

namespace {

class HandleCategory final : public std::error_category {
public:
    const char *name() const noexcept override { return "handles"; }
    std::string message(int) const override { return "not a regular file"; }
};

}  // namespace

std::error_code NotARegularFileError()
{
    static const HandleCategory category;
    return {1, category};
}

OpenFile::OpenFile(OpenFile &&other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

OpenFile &OpenFile::operator=(OpenFile &&other) noexcept
{
    std::swap(descriptor_, other.descriptor_);
    return *this;
}

Folder::Folder(Folder &&other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_))
{
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    std::swap(descriptor_, other.descriptor_);
    std::swap(path_, other.path_);
    return *this;
}

std::error_code Folder::OpenWithoutLinks(const fs::path &absolute, Folder &folder)
{
    if (!absolute.is_absolute())
        return std::make_error_code(std::errc::invalid_argument);
    Folder at;
    if (const std::error_code error = Open(absolute.root_path(), at))
        return error;
    for (const fs::path &part : absolute.relative_path()) {
        const std::string name = TextOf(part);
        if (name.empty() || name == ".")
            continue;
        // ".." would climb back out past a folder already checked.
        if (name == "..")
            return std::make_error_code(std::errc::invalid_argument);
        Folder next;
        if (const std::error_code error = at.OpenFolder(name, next))
            return error;
        at = std::move(next);
    }
    at.path_ = absolute;
    folder = std::move(at);
    return {};
}

}  // namespace hoarvale::platform
