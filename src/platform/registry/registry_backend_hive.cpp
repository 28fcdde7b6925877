// The registry kept in text hive files: HKEY_CURRENT_USER in the user's configuration folder, HKEY_LOCAL_MACHINE,
// which is only ever read, in the first system configuration folder.
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

#include "platform/files/replacement_file.h"
#include "platform/files/user_folders.h"
#include "platform/registry/hive_format.h"
#include "platform/registry/hive_lock.h"
#include "platform/registry/hive_store.h"
#include "platform/registry/registry_backend.h"

namespace hoarvale::platform::backend {

namespace {

namespace fs = std::filesystem;

// What an edit did to the hive it was given.
enum class Edit { Failed, Unchanged, Changed };

std::mutex folderGuard;
std::string folderName;

// Empty until the program names the folder.
fs::path HivePath(RegistryRoot root)
{
    const std::lock_guard lock(folderGuard);
    if (folderName.empty())
        return {};
    if (root == RegistryRoot::CurrentUser)
        return UserConfigFolder() / folderName / "user.reg";
    return MachineConfigFolder() / folderName / "machine.reg";
}

KeyPath FullPath(RegistryRoot root, const KeyPath &key)
{
    KeyPath path{root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"};
    path.insert(path.end(), key.begin(), key.end());
    return path;
}

// The keys of the root at or below the key, as far as they are needed to read it.
std::shared_ptr<const LoadedHive> HiveOf(RegistryRoot root, const KeyPath &key)
{
    const fs::path path = HivePath(root);
    return path.empty() ? std::make_shared<const LoadedHive>() : LoadHive(path, FullPath(root, key));
}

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
    return std::rename(hive.c_str(), name.c_str()) == 0;
}

// Reads, edits and writes back the user's hive under the lock, so a concurrent edit from another process is never
// lost between the read and the write.
bool EditUserHive(const std::function<Edit(Hive &)> &edit)
{
    const fs::path path = HivePath(RegistryRoot::CurrentUser);
    // A hive that cannot be read is left exactly as it is, without even a lock file beside it.
    if (path.empty() || LoadHive(path)->state == HiveState::Unreadable)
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
    return key.empty() || HiveOf(root, key)->hive.KeyExists(FullPath(root, key));
}

std::optional<RegistryValue> ReadValue(RegistryRoot root, const KeyPath &key, std::string_view name)
{
    const std::shared_ptr<const LoadedHive> loaded = HiveOf(root, key);
    const HiveKey *found = loaded->hive.FindKey(FullPath(root, key));
    const RegistryValue *value = found == nullptr ? nullptr : FindValue(*found, name);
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

void SetFolderName(std::string_view name)
{
    const std::lock_guard lock(folderGuard);
    folderName = name;
}

std::string StoreLocation(RegistryRoot root)
{
    return HivePath(root).string();
}

void ForgetReads()
{
    ForgetLoadedHives();
}

std::optional<std::string> ReadProblem(RegistryRoot root)
{
    const fs::path path = HivePath(root);
    const std::shared_ptr<const LoadedHive> loaded = path.empty() ? nullptr : LoadHive(path);
    if (loaded == nullptr || loaded->problem.empty())
        return std::nullopt;
    return loaded->problem;
}

}  // namespace hoarvale::platform::backend
