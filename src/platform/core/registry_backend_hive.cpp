// The registry kept in text hive files: HKEY_CURRENT_USER in the user's configuration folder, HKEY_LOCAL_MACHINE,
// which is only ever read, in the first system configuration folder.
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hive_format.h"
#include "registry_backend.h"
#include "user_folders.h"

namespace hoarvale::platform::backend {

namespace {

namespace fs = std::filesystem;

enum class HiveState { Missing, Unreadable, Damaged, Read };

struct LoadedHive {
    HiveState state = HiveState::Missing;
    Hive hive;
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

// A hive that cannot be parsed reads as an empty one.
LoadedHive LoadHive(const fs::path &path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {errno == ENOENT ? HiveState::Missing : HiveState::Unreadable, {}};
    std::string text;
    char buffer[8192];
    ssize_t count = 0;
    while ((count = read(file, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            close(file);
            return {HiveState::Unreadable, {}};
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    close(file);
    std::optional<Hive> hive = ParseHive(text);
    if (!hive)
        return {HiveState::Damaged, {}};
    return {HiveState::Read, std::move(*hive)};
}

// An exclusive lock on a file beside the hive, held while the object lives. The hive itself is replaced by each
// write, so it cannot carry the lock.
class HiveLock {
public:
    explicit HiveLock(const fs::path &hive)
        : file_(open((hive.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        while (file_ >= 0 && flock(file_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(file_);
                file_ = -1;
            }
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

bool WriteAll(int file, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t count = write(file, text.data(), text.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Writes a temporary file beside the target, flushes it to the disk and renames it over the target, so a reader
// sees either the old text or the new one, and a crash never leaves half a file.
bool ReplaceFile(const fs::path &target, std::string_view text)
{
    std::string temporary = target.string() + ".XXXXXX";
    const int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat existing {};
    bool written = WriteAll(file, text);
    if (written && stat(target.c_str(), &existing) == 0)
        written = fchmod(file, existing.st_mode & 07777) == 0;
    written = written && fsync(file) == 0;
    written = close(file) == 0 && written;
    if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is flushed too.
    if (const int folder = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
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
    if (LoadHive(path).state == HiveState::Unreadable)
        return false;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error)
        return false;
    const HiveLock lock(path);
    if (!lock.Held())
        return false;
    LoadedHive loaded = LoadHive(path);
    if (loaded.state == HiveState::Unreadable)
        return false;
    const Edit outcome = edit(loaded.hive);
    if (outcome == Edit::Failed)
        return false;
    if (outcome == Edit::Unchanged && loaded.state != HiveState::Damaged)
        return true;
    if (loaded.state == HiveState::Damaged && !KeepAside(path))
        return false;
    return ReplaceFile(path, FormatHive(loaded.hive));
}

}  // namespace

bool KeyExists(RegistryRoot root, const KeyPath &key, RegistryAccess)
{
    // Hive files carry no rights per key: a key that can be read can be opened for either access.
    return key.empty() || LoadHive(HivePath(root)).hive.KeyExists(FullPath(root, key));
}

std::optional<RegistryValue> ReadValue(RegistryRoot root, const KeyPath &key, std::string_view name)
{
    const LoadedHive loaded = LoadHive(HivePath(root));
    const HiveKey *found = loaded.hive.FindKey(FullPath(root, key));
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
    return EditUserHive([&](Hive &hive) { return hive.AddKey(path) ? Edit::Changed : Edit::Unchanged; });
}

bool WriteValue(RegistryRoot root, const KeyPath &key, std::string_view name, const RegistryValue &value)
{
    if (root != RegistryRoot::CurrentUser)
        return false;
    const KeyPath path = FullPath(root, key);
    return EditUserHive([&](Hive &hive) { return hive.SetValue(path, name, value) ? Edit::Changed : Edit::Failed; });
}

}  // namespace hoarvale::platform::backend
