/*
 * Puts registry contents that a test writes as hive text where the registry code will find them,
 * and reads values back on Windows. Elsewhere the text becomes a file under the isolated
 * configuration folders, so an IsolatedUserFolders object has to be alive first. On Windows the
 * same text is parsed, the test keys of one root are cleared, and the parsed keys and values are
 * written through the registry backend. Failures there are thrown as exceptions, so a test does
 * not go on with half its setup.
 */
#include "support/hive_test_files.h"

#include "support/test_files.h"
#include "support/test_registry_keys.h"

#ifdef _WIN32
#include <stdexcept>

#include <windows.h>

#include "platform/base/sysutils.h"
#include "platform/registry/hive_format.h"
#include "platform/registry/registry_backend.h"
#endif

namespace hoarvale::testing {

#ifdef _WIN32

namespace {

platform::RegistryRoot RootOf(const std::string &name)
{
    if (platform::SameText(name, "HKEY_CURRENT_USER"))
        return platform::RegistryRoot::CurrentUser;
    if (platform::SameText(name, "HKEY_LOCAL_MACHINE"))
        return platform::RegistryRoot::LocalMachine;
    throw std::invalid_argument("a test hive names the root " + name);
}

// The keys and values of a hand-written hive, put into the real registry as the program would write them.
void LoadIntoRegistry(const platform::Hive &hive)
{
    for (const platform::HiveKey &key : hive.Keys()) {
        const platform::KeyPath path = hive.PathOf(key);
        // The first part of the path picks the root and the rest is the key below it:
        // HKEY_CURRENT_USER\Software\Brannick gives CurrentUser and Software\Brannick.
        const platform::RegistryRoot root = RootOf(path.front());
        const platform::KeyPath below(path.begin() + 1, path.end());
        // Creating the key before looking at its values means that a key without values exists
        // afterwards too.
        if (!platform::backend::CreateKey(root, below))
            throw std::runtime_error("cannot create the test key " + platform::JoinKeyPath(below));
        for (const platform::HiveValue &value : key.values)
            if (!platform::backend::WriteValue(root, below, value.name, *value.value))
                throw std::runtime_error("cannot set the test value " + value.name);
    }
}

}  // namespace

#endif

// A count of 3 with "ab" gives "ababab"; a count of 0 gives an empty string.
std::string RepeatedText(std::size_t times, std::string_view text)
{
    std::string joined;
    for (std::size_t i = 0; i < times; ++i)
        joined += text;
    return joined;
}

std::filesystem::path UserHivePath(const IsolatedUserFolders &folders)
{
    return folders.ConfigHome() / kHiveFolderName / "user.reg";
}

std::filesystem::path MachineHivePath(const IsolatedUserFolders &folders)
{
    return folders.ConfigDir() / kHiveFolderName / "machine.reg";
}

std::string UserStoreName(const IsolatedUserFolders &folders)
{
    return kHiveFilesHere ? UserHivePath(folders).string() : "HKEY_CURRENT_USER";
}

void WriteHive(const std::filesystem::path &path, std::string_view body)
{
    const std::string text = "REGEDIT4\n\n" + std::string(body);
#ifdef _WIN32
    // Parsing comes before clearing, so a body that does not parse throws while the registry still
    // holds its earlier keys.
    const std::optional<platform::Hive> hive = platform::ParseHive(text).hive;
    if (!hive)
        throw std::invalid_argument("a test hive does not parse: " + text);
    // A new hive file replaces everything the old one held.
    ClearTestKeys(path.filename() == "machine.reg" ? TestRoot::LocalMachine : TestRoot::CurrentUser);
    // The file name chose only the root to clear; each key's own line in the body decides the root
    // it is written to.
    LoadIntoRegistry(*hive);
#else
    std::filesystem::create_directories(path.parent_path());
    WriteText(path, text);
#endif
}

void MakeVolatileUserKey([[maybe_unused]] const std::string &path)
{
#ifdef _WIN32
    HKEY key = nullptr;
    // The volatile option counts only when the call creates the key. An existing key is opened as
    // it is, so the path must be a new one.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot make the volatile key " + path);
    RegCloseKey(key);
#endif
}

#ifdef _WIN32
std::vector<std::pair<std::string, std::string>> UserStringValues(const std::string &path)
{
    std::vector<std::pair<std::string, std::string>> values;
    HKEY key = nullptr;
    // A key that cannot be opened gives an empty list, the same as a key without values.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    std::vector<char> data(1 << 16);
    for (DWORD index = 0;; ++index) {
        char name[16384];
        // Both sizes are set afresh on each pass, because the call replaces the buffer sizes with
        // the lengths it found.
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        auto dataSize = static_cast<DWORD>(data.size());
        const LSTATUS status = RegEnumValueA(key, index, name, &nameSize, nullptr, &type,
                                             reinterpret_cast<BYTE *>(data.data()), &dataSize);
        // A value too big for the buffer is still listed; any other failure, including the normal
        // end of the values, stops the loop.
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
            break;
        std::string text = "[" + std::to_string(type) + "]";
        if (status == ERROR_MORE_DATA)
            text = "[larger than 64 KiB]";
        else if (type == REG_SZ)
            text.assign(data.data(), dataSize > 0 && data[dataSize - 1] == '\0' ? dataSize - 1 : dataSize);
        values.emplace_back(std::string(name, nameSize), text);
    }
    RegCloseKey(key);
    return values;
}

std::vector<std::string> UserValueNames(const std::string &path)
{
    std::vector<std::string> names;
    for (const auto &[name, text] : UserStringValues(path))
        names.push_back(name);
    return names;
}
#endif

}  // namespace hoarvale::testing
