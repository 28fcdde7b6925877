// The registry kept in text hive files: HKEY_CURRENT_USER in the user's configuration folder, HKEY_LOCAL_MACHINE,
// which is only ever read, in the first system configuration folder. A file is parsed once for as long as it stays
// as it is, and written whole, under a lock, as a replacement.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/sysutils.h"
#include "platform/files/file_text.h"
#include "platform/files/replacement_file.h"
#include "platform/files/user_folders.h"
#include "platform/registry/hive_format.h"
#include "platform/registry/registry_backend.h"

namespace hoarvale::platform {

namespace {

namespace fs = std::filesystem;

// The program's own settings take a few hundred bytes; this leaves room for a large exported branch, and keeps a
// file that was never meant to be a hive from filling the memory.
constexpr std::uintmax_t kMaxHiveBytes = 16 * 1024 * 1024;

struct LoadedHive {
    Hive hive;
    std::string problem;  // Why an unreadable or damaged hive counts as empty, naming the file.
    bool unreadable = false;
};

// The file's place, size and last changes as the system reports them: while they stay the same, so does its content.
using FileVersion = std::tuple<dev_t, ino_t, off_t, std::int64_t, std::int64_t>;

std::mutex guard;
std::string folderName;
// The hives parsed so far by path and key read, each with the version read.
std::map<std::string, std::pair<FileVersion, std::shared_ptr<const LoadedHive>>> cache;

std::int64_t Nanoseconds(const timespec &time)
{
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

// Empty until the program names the folder.
fs::path HivePath(RegistryRoot root)
{
    const std::lock_guard lock(guard);
    if (folderName.empty())
        return {};
    return root == RegistryRoot::CurrentUser ? UserConfigFolder() / folderName / "user.reg"
                                             : MachineConfigFolder() / folderName / "machine.reg";
}

// Reads the rest of the opened hive file and parses it, the whole of it or the key and those below it.
std::shared_ptr<const LoadedHive> Parsed(InputFile &source, const fs::path &path, const std::optional<KeyPath> &key)
{
    const auto problem = [&](const std::string &reason, bool unreadable) {
        return std::make_shared<const LoadedHive>(
            LoadedHive{{}, "cannot read '" + path.string() + "': " + reason, unreadable});
    };
    FileText text;
    if (const auto fault = ReadFileText(source, kMaxHiveBytes, text))
        return problem(*fault == FileFault::TooLarge   ? "larger than 16 MiB, the most a settings file may hold"
                       : *fault == FileFault::NotAFile ? "not a regular file"
                                                       : source.reason.message(),
                       true);
    ParsedHive parsed = key ? ParseHiveKey(text.Text(), *key) : ParseHive(text.Text());
    if (parsed.hive)
        return std::make_shared<const LoadedHive>(LoadedHive{std::move(*parsed.hive), {}});
    const std::string line = std::to_string(parsed.failedLine);
    return problem(parsed.tooCostly ? "its lines up to line " + line + " would take more than " +
                                          std::to_string(kMaxHiveMemoryFactor) + " times the file's size in memory"
                                    : "line " + line + " is not in the registry export format",
                   false);
}

// A hive that is missing, or cannot be read or parsed, reads as an empty one.
std::shared_ptr<const LoadedHive> LoadHive(const fs::path &path, const std::optional<KeyPath> &key = std::nullopt)
{
    InputFile source = OpenInputFile(path, kMaxHiveBytes);
    // No hive yet is an empty one; a path through a file is an error all the same.
    if (path.empty() || (source.fault == FileFault::Missing && source.reason == std::errc::no_such_file_or_directory))
        return std::make_shared<const LoadedHive>();
    struct stat status {};
    if (source.fault || fstat(fileno(source.file.get()), &status) != 0)
        return Parsed(source, path, key);
    const std::string name = path.string() + '\n' + (key ? LowerCase(JoinKeyPath(*key)) : "\n");
    const FileVersion version{status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim),
                              Nanoseconds(status.st_ctim)};
    const std::lock_guard lock(guard);
    if (const auto found = cache.find(name); found != cache.end() && found->second.first == version)
        return found->second.second;
    std::shared_ptr<const LoadedHive> loaded = Parsed(source, path, key);
    // File times move in steps of a few milliseconds, so a file changed twice within one step keeps its time. Only
    // a file that has not changed for a while is known to be the one that was read.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (!loaded->unreadable && std::get<3>(version) < Nanoseconds(now) - 1'000'000'000)
        cache[name] = {version, loaded};
    else
        cache.erase(name);
    return loaded;
}

KeyPath FullPath(RegistryRoot root, const KeyPath &key)
{
    KeyPath path{root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"};
    path.insert(path.end(), key.begin(), key.end());
    return path;
}

// An exclusive lock on a file beside the hive, which each write replaces, never opened through a link. A write
// holds it for the moment it takes to replace one small file, so a holder that keeps it past a short patience is
// stuck, and the write fails rather than hang the program.
class HiveLock {
public:
    explicit HiveLock(const fs::path &hive)
        : file_(open((hive.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600))
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (file_ >= 0 && flock(file_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= giveUp) {
                close(file_);
                file_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
    int file_;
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
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", localtime_r(&now, &local));
    const std::string base = hive.string() + ".damaged-" + stamp;
    std::error_code error;
    for (int n = 0;; ++n) {
        const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
        if (!fs::exists(name, error) && !error)
            return std::rename(hive.c_str(), name.c_str()) == 0;
        if (error)
            return false;
    }
}

// Reads, edits and writes back the user's hive under the lock, so a concurrent edit from another process is never
// lost between the read and the write. The edit says whether it changed the hive; none when it failed.
bool EditUserHive(const std::function<std::optional<bool>(Hive &)> &edit)
{
    const fs::path path = HivePath(RegistryRoot::CurrentUser);
    // A hive that cannot be read is left exactly as it is, without even a lock file beside it.
    if (path.empty() || LoadHive(path)->unreadable)
        return false;
    // A folder the user linked elsewhere is not private by that rule, and serves all the same.
    MakePrivateFolder(path.parent_path());
    const HiveLock lock(path);
    const std::optional<fs::path> target = WriteTarget(path);
    if (!lock.Held() || !target)
        return false;
    // No other writer runs while the lock is held, so temporary files found now were left by one that was killed.
    RemoveLeftoverReplacements(*target);
    const std::shared_ptr<const LoadedHive> loaded = LoadHive(path);
    const bool damaged = !loaded->problem.empty();
    Hive hive = loaded->hive;
    const std::optional<bool> changed = loaded->unreadable ? std::nullopt : edit(hive);
    if (!changed || (!*changed && !damaged))
        return changed.has_value();
    return (!damaged || KeepAside(*target)) &&
           !ReplaceFileContents(*target, FormatHive(hive), ReplacementFile::Durability::Synced, 0600);
}

}  // namespace

namespace backend {

bool KeyExists(RegistryRoot root, const KeyPath &key, RegistryAccess)
{
    // Hive files carry no rights per key: a key that can be read can be opened for either access.
    return key.empty() || LoadHive(HivePath(root), FullPath(root, key))->hive.KeyExists(FullPath(root, key));
}

std::optional<RegistryValue> ReadValue(RegistryRoot root, const KeyPath &key, std::string_view name)
{
    const std::shared_ptr<const LoadedHive> loaded = LoadHive(HivePath(root), FullPath(root, key));
    const HiveKey *found = loaded->hive.FindKey(FullPath(root, key));
    const RegistryValue *value = found == nullptr ? nullptr : FindValue(*found, name);
    return value == nullptr ? std::nullopt : std::optional(*value);
}

bool CreateKey(RegistryRoot root, const KeyPath &key)
{
    // An existing key needs no write, so it is found even where nothing can be written.
    return KeyExists(root, key, RegistryAccess::Read) ||
           (root == RegistryRoot::CurrentUser && EditUserHive([&](Hive &hive) {
                return hive.Set(FullPath(root, key), std::nullopt) ? std::optional(true) : std::nullopt;
            }));
}

bool WriteValue(RegistryRoot root, const KeyPath &key, std::string_view name, const RegistryValue &value)
{
    return root == RegistryRoot::CurrentUser && EditUserHive([&](Hive &hive) {
               return hive.KeyExists(FullPath(root, key)) &&
                              hive.Set(FullPath(root, key), HiveValue{std::string(name), value})
                          ? std::optional(true)
                          : std::nullopt;
           });
}

}  // namespace backend

void SetRegistryFolderName(std::string_view name)
{
    const std::lock_guard lock(guard);
    folderName = name;
}

std::string RegistryStoreLocation(RegistryRoot root)
{
    return HivePath(root).string();
}

void ForgetRegistryReads()
{
    const std::lock_guard lock(guard);
    cache.clear();
}

std::optional<std::string> RegistryReadProblem(RegistryRoot root)
{
    const std::shared_ptr<const LoadedHive> loaded = LoadHive(HivePath(root));
    return loaded->problem.empty() ? std::nullopt : std::optional(loaded->problem);
}

}  // namespace hoarvale::platform
