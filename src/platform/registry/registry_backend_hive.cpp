// The registry kept in text hive files: HKEY_CURRENT_USER in the user's configuration folder, HKEY_LOCAL_MACHINE,
// which is only ever read, in the first system configuration folder.
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/replacement_file.h"
#include "platform/files/input_file.h"
#include "platform/files/user_folders.h"
#include "platform/registry/hive_format.h"
#include "platform/registry/registry_backend.h"

namespace hoarvale::platform::backend {

namespace {

namespace fs = std::filesystem;

// The most a hive file may hold. The program's own settings take a few hundred bytes; this leaves room for a large
// exported branch, and keeps a file that was never meant to be a hive from filling the memory.
constexpr std::uintmax_t kMaxHiveBytes = 16 * 1024 * 1024;
constexpr std::string_view kTooLarge = "larger than 16 MiB, the most a settings file may hold";

enum class HiveState { Missing, Unreadable, Damaged, Read };

struct LoadedHive {
    HiveState state = HiveState::Missing;
    Hive hive;            // Empty unless read.
    std::string problem;  // Why an unreadable or damaged hive counts as empty, naming the file.
};

// What an edit did to the hive it was given.
enum class Edit { Failed, Unchanged, Changed };

fs::path HivePath(RegistryRoot root)
{
    if (root == RegistryRoot::CurrentUser)
        return UserConfigFolder() / "hoarvale" / "user.reg";
    return MachineConfigFolder() / "hoarvale" / "machine.reg";
}

KeyPath FullPath(RegistryRoot root, const KeyPath &key)
{
    KeyPath path{root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"};
    path.insert(path.end(), key.begin(), key.end());
    return path;
}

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

LoadedHive Unreadable(const fs::path &path, std::string_view reason)
{
    return {HiveState::Unreadable, {}, "cannot read '" + path.string() + "': " + std::string(reason)};
}

// Reads the rest of the opened hive file and parses it.
LoadedHive ReadAndParse(InputFile &source, const fs::path &path)
{
    std::vector<std::uint8_t> bytes;
    if (const auto problem = ReadRest(source, kMaxHiveBytes, bytes)) {
        if (*problem == FileFault::TooLarge)
            return Unreadable(path, kTooLarge);
        return Unreadable(path, source.reason.message());
    }
    ParsedHive parsed = ParseHive(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    if (!parsed.hive)
        return {HiveState::Damaged,
                {},
                "cannot read '" + path.string() + "': " +
                    (parsed.tooCostly ? "its lines up to line " + std::to_string(parsed.failedLine) +
                                            " would take more than " + std::to_string(kMaxHiveMemoryFactor) +
                                            " times the file's size in memory"
                                      : "line " + std::to_string(parsed.failedLine) +
                                            " is not in the registry export format")};
    return {HiveState::Read, std::move(*parsed.hive), {}};
}

struct CachedHive {
    FileVersion version;
    std::shared_ptr<const LoadedHive> hive;
};

// The hives parsed so far by path, until ForgetReads.
std::mutex cacheGuard;
std::map<std::string, CachedHive> cache;

// The hive in the file, parsed once for as long as the file stays as it is: a command that reads several values
// reads the file once. A hive that cannot be parsed reads as an empty one.
std::shared_ptr<const LoadedHive> LoadHive(const fs::path &path)
{
    InputFile source = OpenInputFile(path, kMaxHiveBytes);
    // No hive yet is an empty one; a path through a file is an error all the same.
    if (source.fault == FileFault::Missing && source.reason == std::errc::no_such_file_or_directory)
        return std::make_shared<const LoadedHive>();
    if (source.fault == FileFault::Missing || source.fault == FileFault::Unreadable)
        return std::make_shared<const LoadedHive>(Unreadable(path, source.reason.message()));
    if (source.fault == FileFault::NotAFile)
        return std::make_shared<const LoadedHive>(Unreadable(path, "not a regular file"));
    if (source.fault == FileFault::TooLarge)
        return std::make_shared<const LoadedHive>(Unreadable(path, kTooLarge));
    struct stat status {};
    if (fstat(fileno(source.file.get()), &status) != 0)
        return std::make_shared<const LoadedHive>(Unreadable(path, std::generic_category().message(errno)));

    const std::lock_guard lock(cacheGuard);
    const FileVersion version = VersionOf(status);
    if (const auto found = cache.find(path.string()); found != cache.end() && found->second.version == version)
        return found->second.hive;
    auto loaded = std::make_shared<const LoadedHive>(ReadAndParse(source, path));
    // File times move in steps of a few milliseconds, so a file changed twice within one step keeps its time. Only
    // a file that has not changed for a while is known to be the one that was read.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const bool settled = version.modified < Nanoseconds(now) - 1'000'000'000;
    if (loaded->state != HiveState::Unreadable && settled)
        cache[path.string()] = CachedHive{version, loaded};
    else
        cache.erase(path.string());
    return loaded;
}

// How long a write waits for another process's write to end. A write holds the lock for the moment it takes to
// replace one small file; a holder that keeps it longer is stuck, and the write fails rather than hang the program.
constexpr std::chrono::milliseconds kLockPatience{2000};
constexpr std::chrono::milliseconds kLockRetry{20};

// An exclusive lock on a file beside the hive, held while the object lives, or not held when another process keeps
// it past kLockPatience. The hive itself is replaced by each write, so it cannot carry the lock.
class HiveLock {
public:
    explicit HiveLock(const fs::path &hive)
        : file_(open((hive.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600))
    {
        const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
        while (file_ >= 0 && flock(file_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= giveUp) {
                close(file_);
                file_ = -1;
                break;
            }
            std::this_thread::sleep_for(kLockRetry);
        }
    }
    ~HiveLock()
    {
        if (file_ >= 0)
            close(file_);
    }
    HiveLock(const HiveLock &) = delete;
    HiveLock &operator=(const HiveLock &) = delete;

    bool Held() const { return file_ >= 0; }

private:
    int file_ = -1;
};

// Where a write of the hive really goes. A hive linked to a file kept elsewhere, as dotfile setups do, is written
// there, and the link stays; none for links that go round in a loop.
std::optional<fs::path> WriteTarget(fs::path path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return path;
        const fs::path link = fs::read_symlink(path, error);
        if (error)
            return std::nullopt;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return std::nullopt;
}

// Moves a hive that cannot be parsed to a name of its own, so nothing the user had is destroyed.
bool KeepAside(const fs::path &hive)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = hive.string() + ".damaged-" + stamp;
    std::string name = base;
    std::error_code error;
    for (int n = 1; fs::exists(name, error) || error; ++n) {
        if (error)
            return false;
        name = base + "-" + std::to_string(n);
    }
    return rename(hive.c_str(), name.c_str()) == 0;
}

// Reads, edits and writes back the user's hive under the lock, so a concurrent edit from another process is never
// lost between the read and the write.
bool EditUserHive(const std::function<Edit(Hive &)> &edit)
{
    const fs::path path = HivePath(RegistryRoot::CurrentUser);
    // A hive that cannot be read is left exactly as it is, without even a lock file beside it.
    if (LoadHive(path)->state == HiveState::Unreadable)
        return false;
    if (!CreatePrivateFolders(path.parent_path()))
        return false;
    const HiveLock lock(path);
    const std::optional<fs::path> target = WriteTarget(path);
    if (!lock.Held() || !target)
        return false;
    // No other writer runs while the lock is held, so temporary files found now were left by one that was killed.
    RemoveLeftoverReplacements(*target);
    const std::shared_ptr<const LoadedHive> loaded = LoadHive(path);
    if (loaded->state == HiveState::Unreadable)
        return false;
    Hive hive = loaded->hive;
    const Edit outcome = edit(hive);
    if (outcome == Edit::Failed)
        return false;
    if (outcome == Edit::Unchanged && loaded->state != HiveState::Damaged)
        return true;
    if (loaded->state == HiveState::Damaged && !KeepAside(*target))
        return false;
    return !ReplaceFileContents(*target, FormatHive(hive), ReplacementFile::Durability::Synced, 0600);
}

}  // namespace

bool KeyExists(RegistryRoot root, const KeyPath &key, RegistryAccess)
{
    // Hive files carry no rights per key: a key that can be read can be opened for either access.
    return key.empty() || LoadHive(HivePath(root))->hive.KeyExists(FullPath(root, key));
}

std::optional<RegistryValue> ReadValue(RegistryRoot root, const KeyPath &key, std::string_view name)
{
    const std::shared_ptr<const LoadedHive> loaded = LoadHive(HivePath(root));
    const HiveKey *found = loaded->hive.FindKey(FullPath(root, key));
    if (found == nullptr)
        return std::nullopt;
    const RegistryValue *value = FindValue(*found, name);
    return value == nullptr ? std::nullopt : std::optional<RegistryValue>(*value);
}

bool CreateKey(RegistryRoot root, const KeyPath &key)
{
    // An existing key needs no write, so it is found even where nothing can be written.
    if (KeyExists(root, key, RegistryAccess::Read))
        return true;
    if (root != RegistryRoot::CurrentUser)
        return false;
    const KeyPath path = FullPath(root, key);
    return EditUserHive([&](Hive &hive) {
        if (hive.KeyExists(path))
            return Edit::Unchanged;
        return hive.AddKey(path) ? Edit::Changed : Edit::Failed;
    });
}

bool WriteValue(RegistryRoot root, const KeyPath &key, std::string_view name, const RegistryValue &value)
{
    if (root != RegistryRoot::CurrentUser)
        return false;
    const KeyPath path = FullPath(root, key);
    return EditUserHive([&](Hive &hive) { return hive.SetValue(path, name, value) ? Edit::Changed : Edit::Failed; });
}

std::string StoreLocation(RegistryRoot root)
{
    return HivePath(root).string();
}

void ForgetReads()
{
    const std::lock_guard lock(cacheGuard);
    cache.clear();
}

std::optional<std::string> ReadProblem(RegistryRoot root)
{
    const std::shared_ptr<const LoadedHive> loaded = LoadHive(HivePath(root));
    if (loaded->problem.empty())
        return std::nullopt;
    return loaded->problem;
}

}  // namespace hoarvale::platform::backend
