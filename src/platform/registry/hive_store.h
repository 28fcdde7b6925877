#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/registry/hive.h"

// The hive files as they are read, each parsed once for as long as it stays as it is.
namespace hoarvale::platform::backend {

// The most a hive file may hold. The program's own settings take a few hundred bytes; this leaves room for a large
// exported branch, and keeps a file that was never meant to be a hive from filling the memory.
inline constexpr std::uintmax_t kMaxHiveBytes = 16 * 1024 * 1024;

enum class HiveState { Missing, Unreadable, Damaged, Read };

struct LoadedHive {
    HiveState state = HiveState::Missing;
    Hive hive;            // Empty unless read.
    std::string problem;  // Why an unreadable or damaged hive counts as empty, naming the file.
};

// The hive in the file: the whole of it, or with a key only that key and the keys below it, as ParseHiveKey reads
// them. A hive that cannot be parsed reads as an empty one. A command that reads several values reads the file
// once.
std::shared_ptr<const LoadedHive> LoadHive(const std::filesystem::path &path,
                                           const std::optional<KeyPath> &key = std::nullopt);

// Lets go of the hives kept for later reads.
void ForgetLoadedHives();

}  // namespace hoarvale::platform::backend
