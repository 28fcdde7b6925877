#include "platform/registry/hive_store.h"

#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

#include "platform/base/sysutils.h"
#include "platform/files/file_text.h"
#include "platform/files/input_file.h"
#include "platform/registry/hive_format.h"

namespace hoarvale::platform::backend {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTooLarge = "larger than 16 MiB, the most a settings file may hold";

// The file's place and last change as the system reports them: while they stay the same, so does its content.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // Nanoseconds.
    std::int64_t changed = 0;

    bool operator==(const FileVersion &) const = default;
};

std::int64_t Nanoseconds(const timespec &time)
{
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

FileVersion VersionOf(const struct stat &status)
{
    return {status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

std::shared_ptr<const LoadedHive> Unreadable(const fs::path &path, std::string_view reason)
{
    return std::make_shared<const LoadedHive>(
        LoadedHive{HiveState::Unreadable, {}, "cannot read '" + path.string() + "': " + std::string(reason)});
}

// Reads the rest of the opened hive file and parses it.
std::shared_ptr<const LoadedHive> ReadAndParse(InputFile &source, const fs::path &path,
                                               const std::optional<KeyPath> &key)
{
    FileText text;
    if (const auto problem = ReadFileText(source, kMaxHiveBytes, text))
        return Unreadable(path, *problem == FileFault::TooLarge ? kTooLarge : source.reason.message());
    ParsedHive parsed = key ? ParseHiveKey(text.Text(), *key) : ParseHive(text.Text());
    if (!parsed.hive)
        return std::make_shared<const LoadedHive>(LoadedHive{
            HiveState::Damaged,
            {},
            "cannot read '" + path.string() + "': " +
                (parsed.tooCostly
                     ? "its lines up to line " + std::to_string(parsed.failedLine) + " would take more than " +
                           std::to_string(kMaxHiveMemoryFactor) + " times the file's size in memory"
                     : "line " + std::to_string(parsed.failedLine) + " is not in the registry export format")});
    return std::make_shared<const LoadedHive>(LoadedHive{HiveState::Read, std::move(*parsed.hive), {}});
}

struct CachedHive {
    FileVersion version;
    std::shared_ptr<const LoadedHive> hive;
};

// The hives parsed so far, by path and the key read, until ForgetLoadedHives.
std::mutex cacheGuard;
std::map<std::string, CachedHive> cache;

}  // namespace

std::shared_ptr<const LoadedHive> LoadHive(const fs::path &path, const std::optional<KeyPath> &key)
{
    InputFile source = OpenInputFile(path, kMaxHiveBytes);
    // No hive yet is an empty one; a path through a file is an error all the same.
    if (source.fault == FileFault::Missing && source.reason == std::errc::no_such_file_or_directory)
        return std::make_shared<const LoadedHive>();
    if (source.fault == FileFault::Missing || source.fault == FileFault::Unreadable)
        return Unreadable(path, source.reason.message());
    if (source.fault == FileFault::NotAFile)
        return Unreadable(path, "not a regular file");
    if (source.fault == FileFault::TooLarge)
        return Unreadable(path, kTooLarge);
    struct stat status {};
    if (fstat(fileno(source.file.get()), &status) != 0)
        return Unreadable(path, std::generic_category().message(errno));

    const std::string name = path.string() + '\n' + (key ? LowerCase(JoinKeyPath(*key)) : std::string("\n"));
    const std::lock_guard lock(cacheGuard);
    const FileVersion version = VersionOf(status);
    if (const auto found = cache.find(name); found != cache.end() && found->second.version == version)
        return found->second.hive;
    std::shared_ptr<const LoadedHive> loaded = ReadAndParse(source, path, key);
    // File times move in steps of a few milliseconds, so a file changed twice within one step keeps its time. Only
    // a file that has not changed for a while is known to be the one that was read.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const bool settled = version.modified < Nanoseconds(now) - 1'000'000'000;
    if (loaded->state != HiveState::Unreadable && settled)
        cache[name] = CachedHive{version, loaded};
    else
        cache.erase(name);
    return loaded;
}

void ForgetLoadedHives()
{
    const std::lock_guard lock(cacheGuard);
    cache.clear();
}

}  // namespace hoarvale::platform::backend
