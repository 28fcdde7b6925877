/*
 * Opens, checks, reads and trims the folder in which batch runs keep the files they replace.
 * Reading goes from OpenStore through ReadRuns to ReadRun, which merges a manifest with the names
 * really present in its files folder; the first entry that fails a check ends the whole read with
 * a message, not a shorter list. ManifestHeader and ManifestFileLine write the lines that ReadRun
 * takes apart again, so the two sides must change together. Nothing is remembered between calls:
 * all state is on disk, and NextSequence and Prune count on the caller holding the store's lock.
 */
#include "batch/backup_store.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>

#include "batch/backup_store_files.h"
#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/files/user_folders.h"

namespace hoarvale::batch {

namespace {

namespace fs = std::filesystem;
using platform::Entry;
using platform::Folder;
using platform::OpenFile;

// ReadRun demands this text and a line feed at the very start; with other wording here, runs
// already on disk would no longer be listed or pruned.
constexpr std::string_view kManifestFirstLine = "hoarvale backup run";
// A regular file among the run folders: ReadRuns checks it like any entry and then passes over it,
// and without a dash it yields no number in SequenceOfName.
constexpr std::string_view kStoreLockName = "lock";
// A manifest larger than this is no manifest the store wrote: 294 lines take some 20 KiB.
constexpr std::uintmax_t kMaxManifestBytes = 16u << 20;

// Fields are split at tabs and lines at line feeds, so both are escaped in a field, and the escape itself.
std::string Escaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        // A tab in a name becomes a backslash and a "t", so the line still splits into the right
        // number of fields.
        const char *escape = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
        if (escape != nullptr)
            escaped += escape;
        else
            escaped += c;
    }
    return escaped;
}

// A line's fields, split at its tabs and unescaped.
std::vector<std::string> Fields(std::string_view line)
{
    // Starts with one empty field, so even an empty line has the fields[0] that ReadRun takes as
    // its key.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            fields.emplace_back();
        } else if (line[i] != '\\' || i + 1 == line.size() || line[i + 1] == '\t') {
            fields.back() += line[i];
        } else {
            // The branch before this keeps a backslash as it is at the end of the line or before a
            // tab, so stepping on stays in range and never swallows a separator. Any other escaped
            // character stands for itself, which is how a doubled backslash becomes one.
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
    }
    return fields;
}

template <typename Number>
std::optional<Number> NumberOf(std::string_view text, int base = 10)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be the number: "12x" stops at the "x" and gives none, as does a value
    // too large for the type.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The number a run folder's name begins with, as the store names them ("000012-winter"); none for any other name.
std::optional<std::uint64_t> SequenceOfName(std::string_view name)
{
    // For "000012-winter" the dash is at 6 and the result is 12. The destination locks also hold a
    // dash, but digits follow it, so they give none and cannot push the run numbers up.
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz", dash + 1) != std::string_view::npos)
        return std::nullopt;
    return NumberOf<std::uint64_t>(name.substr(0, dash));
}

// A name that stays within a folder, whatever a manifest says.
bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(platform::kAnySystemDelimiters) == std::string_view::npos;
}

std::uintmax_t SaturatingSum(std::uintmax_t a, std::uintmax_t b)
{
    // Compares with the room left before adding, since an unsigned sum would wrap round: with a at
    // UINTMAX_MAX - 5 and b at 10 the result is UINTMAX_MAX, not 4. A wrapped total would look
    // small to Prune.
    return a > UINTMAX_MAX - b ? UINTMAX_MAX : a + b;
}

// Why an entry of the store may not be trusted; none when it may. A kept link is the user's own, never followed.
std::optional<std::string> Distrust(const Entry &entry, bool linkAllowed)
{
    // Comes first because the other fields say nothing about an entry that could not be found.
    if (entry.kind == Entry::Kind::Nothing)
        return "cannot be looked at";
    if (entry.kind == Entry::Kind::Link && !linkAllowed)
        return "is a link";
    if (!entry.ownedByUser)
        return "belongs to another user";
    // 022 is octal, the write bits of group and others: 0755 passes, 0775 leaves 020 and is
    // refused. A link's own bits do not govern access, so they are not judged.
    if (entry.kind != Entry::Kind::Link && (entry.permissions & 022) != 0)
        return "may be written by other users";
    if (entry.kind == Entry::Kind::Other)
        return "is not a regular file or folder";
    return std::nullopt;
}

std::string UnsafeStore(const fs::path &store, const fs::path &entry, std::string_view why)
{
    return "the backup store '" + platform::TextOf(store) + "' is not safe to use: '" + platform::TextOf(entry) + "' " +
           std::string(why) + "; nothing was read from it";
}

// Reads one run folder: none when it holds no manifest the store wrote; a message when anything in it fails. Each
// kept file is looked at only when `lookAtFiles`; otherwise its size is the manifest's.
std::variant<std::optional<BackupRunRecord>, std::string> ReadRun(const Folder &store, const std::string &name,
                                                                  bool lookAtFiles)
{
    Folder run;
    if (const std::error_code error = store.OpenFolder(name, run))
        return UnsafeStore(store.Path(), store.Path() / platform::PathOf(name), error.message());
    const Entry manifestEntry = run.Look(store::kManifestName);
    // A folder without a manifest is passed over as no run, whereas an untrusted one refuses the
    // whole store.
    if (manifestEntry.kind == Entry::Kind::Nothing)
        return std::optional<BackupRunRecord>{};
    // Distrust lets a folder pass, so the kind is tested as well, and value_or supplies the reason
    // when only that test failed.
    if (auto why = Distrust(manifestEntry, false); why || manifestEntry.kind != Entry::Kind::Regular)
        return UnsafeStore(store.Path(), run.Path() / platform::PathOf(store::kManifestName),
                           why.value_or("is not a regular file"));
    OpenFile manifest;
    std::string text;
    std::error_code error = run.OpenToRead(store::kManifestName, manifest);
    if (!error)
        error = manifest.ReadAll(text, kMaxManifestBytes);
    // Such a folder is left out of the list, so Prune, which removes only listed runs, leaves it
    // in place too.
    if (error || !text.starts_with(std::string(kManifestFirstLine) + "\n"))
        return std::optional<BackupRunRecord>{};

    BackupRunRecord record;
    record.name = name;
    // Where each name stands in record.files: a later line for the same name overwrites the
    // earlier one in its place, so the last line counts.
    std::map<std::string, std::size_t> fileIndex;
    for (std::size_t start = 0; start < text.size();) {
        // The last line may lack its line feed; find then gives npos, which min turns into the end
        // of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::vector<std::string> fields = Fields(std::string_view(text).substr(start, end - start));
        start = end + 1;
        // A line with an unknown key or an unexpected number of fields matches no branch and is
        // skipped without failing the run.
        const std::string &key = fields[0];
        if (fields.size() == 2 && key == "sequence")
            record.sequence = NumberOf<std::uint64_t>(fields[1]).value_or(0);
        else if (fields.size() == 2 && key == "time")
            record.time = fields[1];
        else if (fields.size() == 2 && key == "season")
            record.season = fields[1];
        else if (fields.size() == 2 && key == "folder")
            record.folder = fields[1];
        else if (fields.size() == 3 && key == "identity") {
            const auto device = NumberOf<std::uintmax_t>(fields[1]);
            const auto number = NumberOf<std::uintmax_t>(fields[2]);
            if (device && number)
                record.folderIdentity.emplace(*device, *number);
        } else if ((fields.size() == 5 || fields.size() == 6) && key == "file" && IsPlainName(fields[1])) {
            const auto size = NumberOf<std::uintmax_t>(fields[2]);
            const auto resultSize = NumberOf<std::uintmax_t>(fields[3]);
            const auto resultTime = NumberOf<std::int64_t>(fields[4]);
            // A line of five fields carries no permissions and gets 0644; a sixth field is read as
            // octal, as ManifestFileLine writes it.
            const auto permissions = fields.size() == 6 ? NumberOf<unsigned>(fields[5], 8) : std::optional(0644u);
            // One bad number drops the whole line. If the file is in the files folder, it comes
            // back below as one with nothing written in its place.
            if (!size || !resultSize || !resultTime || !permissions)
                continue;
            const KeptFile file{fields[1], *size, *resultSize, *resultTime, *permissions & 0777};
            const auto [at, added] = fileIndex.emplace(file.name, record.files.size());
            if (added)
                record.files.push_back(file);
            else
                record.files[at->second] = file;
        }
    }
    // Without a destination folder there is nowhere to put the files back, so this does not count
    // as a run.
    if (record.folder.empty())
        return std::optional<BackupRunRecord>{};

    // The files folder tells what the run keeps: a line of a file that went back is not the run's, and a file kept
    // without a line (a run stopped before it was written) counts as one with nothing written in its place.
    Folder files;
    if (const std::error_code failed = run.OpenFolder(store::kKeptFolderName, files))
        return UnsafeStore(store.Path(), run.Path() / platform::PathOf(store::kKeptFolderName), failed.message());
    if (auto why = Distrust(files.Look(), false))
        return UnsafeStore(store.Path(), files.Path(), *why);
    std::error_code listed;
    const std::vector<std::string> keptNames = files.Names(listed);
    if (listed)
        return UnsafeStore(store.Path(), files.Path(), listed.message());
    std::map<std::string, Entry> kept;
    for (const std::string &keptName : keptNames) {
        // Only the name is needed here, since the size comes from the manifest, so an empty entry
        // stands in. A file without a line is still looked at, because its size and permissions
        // can come only from the disk.
        if (!lookAtFiles && fileIndex.contains(keptName)) {
            kept.emplace(keptName, Entry{});
            continue;
        }
        const Entry entry = files.Look(keptName);
        if (auto why = Distrust(entry, true); why || entry.kind == Entry::Kind::Directory)
            return UnsafeStore(store.Path(), files.Path() / platform::PathOf(keptName), why.value_or("is a folder"));
        if (IsPlainName(keptName))
            kept.emplace(keptName, entry);
    }
    // With lines for a and b but only b and c in the folder, c is added here and a is erased next,
    // leaving b and c.
    for (const auto &[keptName, entry] : kept)
        if (!fileIndex.contains(keptName))
            record.files.push_back(KeptFile{keptName, entry.size, 0, kNothingWritten, entry.permissions});
    std::erase_if(record.files, [&](const KeptFile &file) { return !kept.contains(file.name); });
    // Adds up after the erasing, so files that already went back no longer weigh on the byte
    // limit.
    for (const KeptFile &file : record.files)
        record.bytes = SaturatingSum(record.bytes, file.size);
    // A run still writing holds its manifest locked.
    record.inProgress = manifest.Lock(false) == std::errc::operation_would_block;
    // If the probe above did get the lock, it is let go with the manifest handle on return.
    return std::optional(std::move(record));
}

}  // namespace

bool BackupRunRecord::IsRestore() const
{
    return season == store::kRestoreKind;
}

namespace store {

std::variant<OpenedStore, std::string> OpenStore(const fs::path &path, bool make)
{
    const std::string shown = "'" + platform::TextOf(path) + "'";
    Folder parent;
    std::error_code error;
#ifndef _WIN32
    if (make)
        platform::MakePrivateFolder(path.parent_path());
#else
    if (make)
        fs::create_directories(path.parent_path(), error);
#endif
    error = Folder::Open(path.parent_path(), parent);
    if (!error && make) {
        // From the second run on the folder is already there, so file_exists is no failure. The
        // mode applies only to a folder made now; one that stood before is judged by Distrust
        // below.
        error = parent.MakeFolder(platform::TextOf(path.filename()), 0700);
        if (error == std::errc::file_exists)
            error.clear();
    }
    OpenedStore opened;
    // Missing means that the parent is not there or holds nothing under the name. Other errors,
    // such as a refused permission, go on to the message below.
    if (error == std::errc::no_such_file_or_directory ||
        (!error && parent.Look(platform::TextOf(path.filename())).kind == Entry::Kind::Nothing)) {
        opened.missing = true;
        if (make)
            opened.notMade = error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
        return opened;
    }
    if (!error)
        error = parent.OpenFolder(platform::TextOf(path.filename()), opened.folder);
    // Reported as a distrusted store rather than as a plain failure to open.
    if (error == std::errc::too_many_symbolic_link_levels)
        return UnsafeStore(path, path, "is a link");
    if (error)
        return "cannot open the backup store " + shown + ": " + error.message();
    if (auto why = Distrust(opened.folder.Look(), false))
        return UnsafeStore(path, path, *why);
    return opened;
}

std::variant<std::vector<BackupRunRecord>, std::string> ReadRuns(const Folder &store, bool lookAtFiles)
{
    std::error_code error;
    const std::vector<std::string> names = store.Names(error);
    if (error)
        return "cannot read the backup store '" + platform::TextOf(store.Path()) + "': " + error.message();
    std::vector<BackupRunRecord> runs;
    for (const std::string &name : names) {
        const Entry entry = store.Look(name);
        if (auto why = Distrust(entry, false))
            return UnsafeStore(store.Path(), store.Path() / platform::PathOf(name), *why);
        // Regular files such as the locks end here, but only after passing the same check as the
        // folders.
        if (entry.kind != Entry::Kind::Directory)
            continue;
        auto run = ReadRun(store, name, lookAtFiles);
        // One failing run discards those already read, so a caller never acts on part of the
        // store.
        if (auto *message = std::get_if<std::string>(&run))
            return std::move(*message);
        if (auto &record = std::get<std::optional<BackupRunRecord>>(run))
            runs.push_back(std::move(*record));
    }
    // Numbered runs in the order they began; those of an older store, numbered 0, by their names, which were times.
    std::ranges::sort(runs, [](const BackupRunRecord &a, const BackupRunRecord &b) {
        // NextSequence starts at 1, so runs numbered 0 sort before all numbered ones. Prune relies
        // on this order to find the oldest first and the newest last.
        return std::tie(a.sequence, a.name) < std::tie(b.sequence, b.name);
    });
    return runs;
}

std::variant<OpenFile, std::error_code> Lock(const Folder &store, const Entry *destination)
{
    // Named by the folder's identity, not its path, so two paths to one folder meet at the same
    // lock: identity 5 and 77 gives "destination-5-77.lock".
    const std::string name = destination == nullptr ? std::string(kStoreLockName)
                                                    : "destination-" + std::to_string(destination->identity.first) +
                                                          "-" + std::to_string(destination->identity.second) + ".lock";
    OpenFile lock;
    std::error_code error = store.OpenToWrite(name, 0600, false, lock);
    // True waits for the lock, as for the store's own; a destination held by another run gives an
    // error at once.
    if (!error)
        error = lock.Lock(destination == nullptr);
    if (error)
        return error;
    // The open file is the lock: the caller must keep it for as long as it needs the protection.
    return lock;
}

std::uint64_t NextSequence(const Folder &store)
{
    std::error_code ignored;
    std::uint64_t last = 0;
    // The newest run always stays, so the largest number in use is the last one handed out, or later than any left.
    for (const std::string &name : store.Names(ignored))
        last = std::max(last, SequenceOfName(name).value_or(0));
    // Names with 9 and 12 give 13; gaps are not filled, and a store without runs gives 1.
    return last + 1;
}

void Prune(const Folder &store, BackupLimits limits)
{
    // Pruning reads nothing kept, so the manifests' sizes serve.
    auto read = ReadRuns(store, false);
    // A store that fails its check is not pruned at all.
    auto *runs = std::get_if<std::vector<BackupRunRecord>>(&read);
    if (runs == nullptr || runs->empty())
        return;
    std::uintmax_t bytes = 0;
    for (const BackupRunRecord &run : *runs)
        bytes = SaturatingSum(bytes, run.bytes);
    std::size_t count = runs->size();
    const auto newest = runs->end() - 1;
    for (auto oldest = runs->begin(); oldest != newest; ++oldest) {
        // Both limits must be met to stop: with 12 small runs and a limit of 10, two go and the
        // third pass ends the loop. A run limit below 1 counts as 1, and a negative one would turn
        // into a huge number in the cast.
        if (count <= static_cast<std::size_t>(std::max(limits.runs, 1)) && bytes <= limits.bytes)
            break;
        // A run in progress still counts towards both totals, so a later one may go in its stead.
        if (oldest->inProgress)
            continue;
        // An empty error code means removed. After a failure the totals stay, and the loop tries
        // the next oldest.
        if (!store.Remove(oldest->name)) {
            // The total may have been capped at UINTMAX_MAX, so the subtraction is kept from going
            // below zero.
            bytes -= std::min(bytes, oldest->bytes);
            --count;
        }
    }
}

std::string ManifestHeader(const BackupRunRecord &run)
{
    std::string header = std::string(kManifestFirstLine) + "\nsequence\t" + std::to_string(run.sequence) + "\ntime\t" +
                         Escaped(run.time) + "\nseason\t" + Escaped(run.season) + "\nfolder\t" + Escaped(run.folder) +
                         "\n";
    // The line is left out when the identity is unknown, and ReadRun then leaves it empty too.
    if (run.folderIdentity)
        header += "identity\t" + std::to_string(run.folderIdentity->first) + "\t" +
                  std::to_string(run.folderIdentity->second) + "\n";
    return header;
}

std::string ManifestFileLine(const KeptFile &file)
{
    // The mask leaves at most three octal digits, so they fit with the terminator.
    char permissions[8];
    std::snprintf(permissions, sizeof permissions, "%o", file.permissions & 0777);
    return "file\t" + Escaped(file.name) + "\t" + std::to_string(file.size) + "\t" + std::to_string(file.resultSize) +
           "\t" + std::to_string(file.resultTime) + "\t" + permissions + "\n";
}

void RewriteManifest(const Folder &run, std::string_view text)
{
    // Written beside the manifest and renamed over it, so a reader finds either the old text or
    // the new, never half of one.
    constexpr std::string_view kRewritten = "manifest.new";
    OpenFile rewritten;
    run.Remove(kRewritten);
    // Each call gives an empty error code on success, so the first failure ends the chain. The
    // sync comes before the rename so that the manifest's name never stands for text not yet on
    // disk.
    if (!run.OpenToWrite(kRewritten, 0600, true, rewritten) && !rewritten.Append(text) && !rewritten.Sync())
        run.RenameInto(kRewritten, run, kManifestName);
    // Clears a partial file after a failure, when the old manifest stays in force; after the
    // rename there is nothing left to remove. The caller is not told which happened.
    run.Remove(kRewritten);
}

}  // namespace store

namespace {

// The runs of the store at the path, checked; none for a store not made yet.
std::variant<std::vector<BackupRunRecord>, std::string> ReadStore(const fs::path &path, bool lookAtFiles)
{
    // Opens without making, so that merely asking about the store never creates it.
    auto opened = store::OpenStore(path, false);
    if (auto *message = std::get_if<std::string>(&opened))
        return std::move(*message);
    const store::OpenedStore &store = std::get<store::OpenedStore>(opened);
    if (store.missing)
        return std::vector<BackupRunRecord>{};
    return store::ReadRuns(store.folder, lookAtFiles);
}

}  // namespace

std::optional<std::string> BackupStoreProblem(const fs::path &path, bool lookAtFiles)
{
    auto runs = ReadStore(path, lookAtFiles);
    if (auto *message = std::get_if<std::string>(&runs))
        return std::move(*message);
    return std::nullopt;
}

std::vector<BackupRunRecord> ListBackupRuns(const fs::path &path)
{
    auto runs = ReadStore(path, true);
    if (auto *records = std::get_if<std::vector<BackupRunRecord>>(&runs))
        return std::move(*records);
    // A refused store looks the same as an empty one here; BackupStoreProblem tells them apart.
    return {};
}

}  // namespace hoarvale::batch
