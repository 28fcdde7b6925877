/*
 * Clears and records the registry keys that tests touch, and tells Wine from Windows.
 * SnapshotTestKeys walks each listed key through SnapshotKey, which calls itself for the subkeys
 * and writes into the one map it is given. A key that does not exist adds no entry, so one created
 * later shows up as a difference.
 */
#include "support/test_registry_keys.h"

#include <utility>

#include <windows.h>

namespace hoarvale::testing {

namespace {

// Every key and value below the key, a line each.
void SnapshotKey(HKEY parent, const std::string &path, std::map<std::string, std::string> &snapshot)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    snapshot["registry:" + path] = "(key)";
    for (DWORD index = 0;; ++index) {
        char name[16384];
        // The call overwrites the size with the length it found, so the full size is set again for
        // each value.
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        // The type number comes first, then the raw bytes by length, zero bytes included: a
        // REG_DWORD reads "4:" and four bytes. The "=" sets values apart from keys.
        snapshot["registry:" + path + "=" + name] =
            std::to_string(type) + ":" + std::string(reinterpret_cast<const char *>(data), dataSize);
    }
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // The path grows from the same parent, so the entry carries the full path below the root.
        SnapshotKey(parent, path + "\\" + name, snapshot);
    }
    RegCloseKey(key);
}

}  // namespace

// Every key the tests write below the two roots. The Wine prefix is the test run's own, so clearing them touches
// nothing of the user's.
void ClearTestKeys(TestRoot which)
{
    const std::pair<HKEY, const char *> keys[] = {
        {HKEY_CURRENT_USER, "Software\\Brannick"},
        {HKEY_CURRENT_USER, "Software\\Other"},
        {HKEY_CURRENT_USER, "Software\\Host"},
        {HKEY_CURRENT_USER, "Software\\New"},
        {HKEY_CURRENT_USER, "Rimefold"},
        {HKEY_CURRENT_USER, "Software\\Microsoft\\Microsoft Games"},
        {HKEY_LOCAL_MACHINE, "Software\\Host"},
        {HKEY_LOCAL_MACHINE, "Software\\New"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Microsoft Games"},
    };
    for (const auto &[root, key] : keys) {
        // With LocalMachine the two comparisons differ for a current-user key, which is skipped;
        // with CurrentUser they differ for a local-machine key.
        if (which != TestRoot::Both && (root == HKEY_LOCAL_MACHINE) != (which == TestRoot::LocalMachine))
            continue;
        // RegDeleteKeyA refuses a key that has subkeys, so the tree goes first. Results are
        // ignored, since a key may well be absent.
        RegDeleteTreeA(root, key);
        RegDeleteKeyA(root, key);
    }
}

bool UnderWine()
{
    // Wine's ntdll exports this function and Windows' does not. The library is loaded in every
    // Windows process, so its handle needs no loading or freeing.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

void SnapshotTestKeys(std::map<std::string, std::string> &snapshot)
{
    for (const char *key : {"Software\\Brannick", "Software\\Other", "Software\\Microsoft\\Microsoft Games"})
        SnapshotKey(HKEY_CURRENT_USER, key, snapshot);
    SnapshotKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Microsoft Games", snapshot);
}

}  // namespace hoarvale::testing
