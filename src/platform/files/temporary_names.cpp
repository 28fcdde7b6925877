#include "platform/files/temporary_names.h"

#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include "platform/base/native_path.h"
#include "platform/files/replacement_file.h"

namespace hoarvale::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomLetters = 6;
// Leaves room for the mark and the random letters within a file name's usual limit of 255 bytes.
constexpr std::size_t kNameKept = 240;

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The destination's name as far as its temporary files keep it.
std::string KeptName(const fs::path &destination)
{
    return TextOf(destination.filename()).substr(0, kNameKept);
}

// Whether the name ends in the random letters of a temporary file.
bool EndsInRandomLetters(std::string_view name)
{
    return name.size() >= kRandomLetters &&
           name.substr(name.size() - kRandomLetters).find_first_not_of(kLetters) == std::string_view::npos;
}

// The destination's name (as far as it is kept) in the name of a temporary file, ".NAME.tmp-XXXXXX"; none for
// another name.
std::optional<std::string_view> DestinationOfTemporary(std::string_view name)
{
    const std::size_t marks = 1 + kTemporaryMark.size() + kRandomLetters;
    if (name.size() <= marks || name.size() > marks + kNameKept || !name.starts_with('.') ||
        !EndsInRandomLetters(name) ||
        name.substr(name.size() - kRandomLetters - kTemporaryMark.size(), kTemporaryMark.size()) != kTemporaryMark)
        return std::nullopt;
    return name.substr(1, name.size() - marks);
}

}  // namespace

namespace replacement {

std::string TemporaryPrefix(const fs::path &destination)
{
    return "." + KeptName(destination) + std::string(kTemporaryMark);
}

// The letters only keep writers apart, and a taken name is tried again, so one seed from the system per thread will
// do (docs/speed.md).
std::string RandomLetters()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string letters;
    for (std::size_t i = 0; i < kRandomLetters; ++i)
        letters += kLetters[pick(generator)];
    return letters;
}

}  // namespace replacement

void RemoveLeftoverReplacements(const fs::path &destination)
{
    LeftoverReplacements(destination.parent_path()).RemoveFor(destination);
}

// A folder that cannot be opened or read holds nothing to remove.
LeftoverReplacements::LeftoverReplacements(const fs::path &folder)
{
    if (Folder::Open(folder, folder_))
        return;
    std::error_code error;
    for (const std::string &name : folder_.Names(error))
        if (const std::optional<std::string_view> destination = DestinationOfTemporary(name))
            found_.emplace(std::string(*destination), name);
}

// A file that a running writer holds stays.
void LeftoverReplacements::RemoveFor(const fs::path &destination)
{
    const auto [first, last] = found_.equal_range(KeptName(destination));
    for (auto leftover = first; leftover != last; ++leftover)
        folder_.RemoveUnheld(leftover->second);
    found_.erase(first, last);
}

}  // namespace hoarvale::platform
