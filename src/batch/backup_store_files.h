#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "batch/backup_store.h"
#include "platform/files/handles.h"

// The store's folders and files as the runs, the listing and the restore share them. Private to the batch library.
namespace hoarvale::batch::store {

inline constexpr std::string_view kManifestName = "manifest.txt";
inline constexpr std::string_view kKeptFolderName = "files";
// What a restore run is called where a batch run names its season.
inline constexpr std::string_view kRestoreKind = "restore";

// The store, opened and checked: a folder of the user's own that no one else may write, holding nothing that
// is a link or another user's, with each run folder and kept file the same. A message naming the path where it is
// not. Where it is not there, and with `make` cannot be made either, `missing` is set, with why it was not made.
// With `make` the folder the store is in is made private to the user first, as the program's own folders are.
struct OpenedStore {
    platform::Folder folder;
    bool missing = false;
    std::error_code notMade;
};
std::variant<OpenedStore, std::string> OpenStore(const std::filesystem::path &store, bool make);

// The run folders of an opened store, checked as OpenStore checks the store, and with `lookAtFiles` each kept file
// too; a message when one fails.
std::variant<std::vector<BackupRunRecord>, std::string> ReadRuns(const platform::Folder &store,
                                                                 bool lookAtFiles = true);

// An exclusive lock held while the file is open: on the store for handing out numbers and pruning (waiting), and,
// given a destination folder, on its name for a run that writes there (not waiting: none when another run holds it).
std::variant<platform::OpenFile, std::error_code> Lock(const platform::Folder &store,
                                                       const platform::Entry *destination = nullptr);

// The next run number, under the store's lock.
std::uint64_t NextSequence(const platform::Folder &store);

// Removes the oldest runs beyond the limits, under the store's lock; a run in progress stays, and so does the
// newest run.
void Prune(const platform::Folder &store, BackupLimits limits);

// The manifest's lines, each ending in a line feed.
std::string ManifestHeader(const BackupRunRecord &run);
std::string ManifestFileLine(const KeptFile &file);

// Writes the run folder's manifest anew, whole, in place of the one there.
void RewriteManifest(const platform::Folder &run, std::string_view text);

// Keeps what stands under the name in `from` in `files`, under the same name: a hard link where both are on one
// file system and the file is the user's own and private, else a copy read from a handle opened without following
// a link, with the file's time; a link is kept as a link, never followed. Nothing else is kept.
// A copy is written in the run folder until it is whole (see CopyEntry).
std::error_code KeepEntry(const platform::Folder &from, std::string_view name, const platform::Entry &standing,
                          const platform::Folder &run, const platform::Folder &files);

// Copies what stands under the name in `from`, a regular file read from a handle opened without following a link or
// a link kept as a link, into `temporary` in `work`, and once it is whole renames it to the name in `to`; on failure
// the temporary file goes. A file's copy keeps its time; one put back takes `putBackAs` as its permissions, is held
// locked while it is written, and reaches the disk before it takes the place.
std::error_code CopyEntry(const platform::Folder &from, std::string_view name, platform::Entry::Kind kind,
                          const platform::Folder &work, std::string_view temporary, const platform::Folder &to,
                          std::optional<unsigned> putBackAs);

}  // namespace hoarvale::batch::store
