/*
 * Describes each backup run in a text manifest beside its kept files, and lists, prunes and
 * restores runs from what the disk holds at that moment. ReadManifest joins the manifest's lines
 * with the files folder, and the folder decides what is kept. Pruning and restoring both start
 * from ListBackupRuns, whose order by name puts the oldest run first and the newest last. A
 * restore checks each destination with ResultOf, moves files with PutBack and then lets
 * KeepOnlyRemaining shrink the manifest or remove the run.
 */
#include "batch/backup_store.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/files/input_file.h"
#include "platform/files/replacement_file.h"

namespace hoarvale::batch {

namespace {

namespace fs = std::filesystem;

// ReadManifest compares the whole first line with this text, so changing it makes the runs already
// in a store unreadable.
constexpr std::string_view kManifestFirstLine = "hoarvale backup run";
constexpr std::string_view kManifestName = "manifest.txt";
constexpr std::string_view kKeptFolderName = "files";

// Fields are split at tabs and lines at line feeds, so both are escaped in a field, and the escape itself.
std::string Escaped(std::string_view text)
{
    std::string escaped;
    // A name of a, tab, b becomes the four characters a\tb, which Unescaped turns back into three.
    for (const char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string Unescaped(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays as it is. After any other
        // backslash, a character that is not t, n or r stands for itself, which is also how a
        // doubled backslash becomes one.
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char next = text[++i];
        plain += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return plain;
}

// Splits first and unescapes each piece afterwards, so an escaped tab inside a name never starts a
// new field. The result has at least one field: an empty line gives one empty string, and a tab at
// the end adds an empty last field.
std::vector<std::string> Fields(std::string_view line)
{
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(Unescaped(line.substr(start, tab == std::string_view::npos ? tab : tab - start)));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

template <typename Number>
std::optional<Number> NumberOf(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12" is read, while "12x", an empty field and a value
    // too large for the type give none.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A kept file's name must stay within the run's folder and the destination folder, whatever a manifest says.
bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(platform::kAnySystemDelimiters) == std::string_view::npos;
}

// The manifest of a run folder; none when it is not one the store wrote. A file listed again (a run that wrote
// one destination twice) counts as its last line says.
std::optional<BackupRunRecord> ReadManifest(const fs::path &runFolder)
{
    std::ifstream in(ManifestOf(runFolder), std::ios::binary);
    std::string line;
    // An unopened or empty file fails here as well, so a folder without a manifest is passed over
    // like a foreign one.
    if (!std::getline(in, line) || line != kManifestFirstLine)
        return std::nullopt;
    BackupRunRecord record;
    record.name = platform::TextOf(runFolder.filename());
    // Maps a name to its position in record.files, so that a repeated line overwrites its entry in
    // place and the order of first mention stays.
    std::map<std::string, std::size_t> fileIndex;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() == 2 && fields[0] == "time")
            record.time = fields[1];
        else if (fields.size() == 2 && fields[0] == "season")
            record.season = fields[1];
        else if (fields.size() == 2 && fields[0] == "folder")
            record.folder = fields[1];
        else if (fields.size() == 5 && fields[0] == "file" && IsPlainName(fields[1])) {
            const auto size = NumberOf<std::uintmax_t>(fields[2]);
            const auto resultSize = NumberOf<std::uintmax_t>(fields[3]);
            const auto resultTime = NumberOf<std::int64_t>(fields[4]);
            // One damaged line is dropped by itself; if its file is in the files folder, the scan
            // below still adds it, without a known result.
            if (!size || !resultSize || !resultTime)
                continue;
            const KeptFile file{fields[1], *size, *resultSize, *resultTime};
            const auto [at, added] = fileIndex.emplace(file.name, record.files.size());
            if (added)
                record.files.push_back(file);
            else
                record.files[at->second] = file;
        }
    }
    // Without the destination folder there is nowhere to put the files back, so the run is not
    // listed.
    if (record.folder.empty())
        return std::nullopt;
    // The files folder tells what the run keeps: a line of a file that went back, or never got there, is not the
    // run's, and a file kept without a line (a run stopped before the line was written) counts as one with nothing
    // written in its place.
    std::set<std::string> kept;
    // Entries before this position come from the manifest, those from it on are found only in the
    // folder.
    const std::size_t listed = record.files.size();
    std::error_code error;
    for (fs::directory_iterator entry(KeptFilesOf(runFolder), error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = platform::TextOf(entry->path().filename());
        if (!IsPlainName(name))
            continue;
        if (!fileIndex.contains(name)) {
            std::error_code unknown;
            // file_size would follow a link and measure its target, so a link counts as 0 bytes.
            const std::uintmax_t size = entry->is_symlink(unknown) ? 0 : fs::file_size(entry->path(), unknown);
            record.files.push_back(KeptFile{name, unknown ? 0 : size, 0, kNothingWritten});
        }
        kept.insert(std::move(name));
    }
    // A directory is read in no fixed order, so the added files are sorted by name. This must come
    // before the erase, which shifts positions and would make the boundary wrong.
    std::sort(record.files.begin() + static_cast<std::ptrdiff_t>(listed), record.files.end(),
              [](const KeptFile &a, const KeptFile &b) { return a.name < b.name; });
    std::erase_if(record.files, [&](const KeptFile &file) { return !kept.contains(file.name); });
    for (const KeptFile &file : record.files)
        record.bytes += file.size;
    return record;
}

// Whether what stands at the destination is what the run wrote there.
bool IsWhatTheRunWrote(const fs::path &destination, const KeptFile &file)
{
    // Compares size and modification time, not contents. A missing destination, or one that is not
    // a regular file, never matches.
    const std::optional<KeptFile> now = ResultOf(destination);
    return now && now->resultSize == file.resultSize && now->resultTime == file.resultTime;
}

// Moves the kept file back in the destination's place; across file systems it is written there as a new file
// that replaces what stands there whole.
std::error_code PutBack(const fs::path &kept, const fs::path &destination)
{
    std::error_code error;
    fs::rename(kept, destination, error);
    // Success returns here too, since an empty error is not cross_device_link; only a move between
    // file systems goes on.
    if (error != std::errc::cross_device_link)
        return error;
    if (fs::is_symlink(fs::symlink_status(kept, error))) {
        const fs::path target = fs::read_symlink(kept, error);
        // A link cannot be created over an existing name, so the old entry goes first; the target
        // is read before that, so an unreadable link costs nothing at the destination.
        if (!error)
            fs::remove(destination, error);
        if (!error)
            fs::create_symlink(target, destination, error);
    } else {
        const platform::InputFile in = platform::OpenInputFile(kept, UINTMAX_MAX);
        if (in.fault) {
            error = in.reason ? in.reason : std::make_error_code(std::errc::io_error);
        } else {
            platform::ReplacementFile out(destination);
            if (out.WriteFrom(in.file.get(), 0, in.size))
                out.Commit(platform::ReplacementFile::Durability::Synced);
            error = out.Error();
        }
    }
    // The kept file goes only after its copy stands at the destination, so a failed copy leaves it
    // in the store for another try.
    if (!error)
        fs::remove(kept, error);
    return error;
}

// Writes the manifest again with only the files the run still holds; a run that holds none goes.
void KeepOnlyRemaining(const fs::path &runFolder, const BackupRunRecord &record,
                       const std::vector<RestoredFile> &restored)
{
    std::string manifest = ManifestHeader(record.time, record.season, record.folder);
    bool anyLeft = false;
    for (std::size_t i = 0; i < record.files.size(); ++i) {
        // The two lists are matched by position, so restored must hold one entry for each of the
        // record's files, in the same order.
        if (restored[i].outcome == RestoredFile::Outcome::PutBack)
            continue;
        manifest += ManifestFileLine(record.files[i]);
        anyLeft = true;
    }
    std::error_code ignored;
    if (!anyLeft) {
        fs::remove_all(runFolder, ignored);
        return;
    }
    platform::ReplaceFileContents(ManifestOf(runFolder), manifest, platform::ReplacementFile::Durability::Synced, 0600);
}

}  // namespace

fs::path ManifestOf(const fs::path &runFolder)
{
    return runFolder / kManifestName;
}

fs::path KeptFilesOf(const fs::path &runFolder)
{
    return runFolder / kKeptFolderName;
}

// Ends with a line feed, so file lines can be appended directly. The texts are passed in plain
// form, as ReadManifest returns them; escaping them beforehand would double the backslashes.
std::string ManifestHeader(std::string_view time, std::string_view season, std::string_view folder)
{
    return std::string(kManifestFirstLine) + "\ntime\t" + Escaped(time) + "\nseason\t" + Escaped(season) +
           "\nfolder\t" + Escaped(folder) + "\n";
}

std::string ManifestFileLine(const KeptFile &file)
{
    // The order of the five fields is the one ReadManifest expects: a.bmp of 10 bytes, replaced by
    // 20 bytes at time 30, gives file, a.bmp, 10, 20, 30.
    return "file\t" + Escaped(file.name) + "\t" + std::to_string(file.size) + "\t" + std::to_string(file.resultSize) +
           "\t" + std::to_string(file.resultTime) + "\n";
}

// Fills in only the result's size and time; the name and the kept file's size are left to the
// caller. A link is not followed and gives none.
std::optional<KeptFile> ResultOf(const fs::path &path)
{
#ifndef _WIN32
    // One look where the system gives both at once: a run asks this of every result it writes.
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    KeptFile file;
    file.resultSize = static_cast<std::uintmax_t>(status.st_size);
    // Seconds and nanoseconds join in one count: 2 s and 5 ns give 2000000005.
    file.resultTime = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return file;
#else
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return std::nullopt;
    KeptFile result;
    result.resultSize = fs::file_size(path, error);
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    result.resultTime = static_cast<std::int64_t>(time.time_since_epoch().count());
    return result;
#endif
}

std::vector<BackupRunRecord> ListBackupRuns(const fs::path &store)
{
    std::vector<BackupRunRecord> runs;
    std::error_code error;
    for (fs::directory_iterator entry(store, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        // is_directory follows links, so a link to a folder needs its own test to stay out of the
        // list.
        if (!entry->is_directory(ignored) || entry->is_symlink(ignored))
            continue;
        if (std::optional<BackupRunRecord> record = ReadManifest(entry->path()))
            runs.push_back(std::move(*record));
    }
    // Run folders are named by the time they began, so their names sort them.
    std::ranges::sort(runs, {}, &BackupRunRecord::name);
    return runs;
}

void PruneBackupRuns(const fs::path &store, BackupLimits limits)
{
    const std::vector<BackupRunRecord> runs = ListBackupRuns(store);
    std::uintmax_t bytes = 0;
    for (const BackupRunRecord &run : runs)
        bytes += run.bytes;
    std::size_t count = runs.size();
    for (const BackupRunRecord &oldest : runs) {
        // The newest run stays even when it alone exceeds the byte limit, and a run limit of 0 or
        // less acts as 1. With a limit of 3 and five runs within the byte limit, the two oldest
        // go.
        if (count <= 1 || (count <= static_cast<std::size_t>(std::max(limits.runs, 1)) && bytes <= limits.bytes))
            break;
        std::error_code ignored;
        fs::remove_all(store / platform::PathOf(oldest.name), ignored);
        // The run is counted as gone even if its removal failed, so no newer run is removed in its
        // stead.
        bytes -= oldest.bytes;
        --count;
    }
}

std::variant<RestoreReport, std::string> RestoreBackupRun(const fs::path &store, std::optional<std::string_view> run,
                                                          bool force)
{
    const std::vector<BackupRunRecord> runs = ListBackupRuns(store);
    if (runs.empty())
        return "no backups are kept in '" + platform::TextOf(store) + "'";
    // Without a name the last run, the newest, is taken; the list is known not to be empty here.
    // Only a given name can lead to end(), so the message below may read *run.
    const auto named = run ? std::ranges::find(runs, *run, &BackupRunRecord::name) : runs.end() - 1;
    if (named == runs.end())
        return "no backup run is named '" + std::string(*run) + "'; 'hoarvale backups' lists them";
    const BackupRunRecord &record = *named;
    const fs::path runFolder = store / platform::PathOf(record.name);

    RestoreReport report{record.name, record.folder, {}};
    for (const KeptFile &file : record.files) {
        const fs::path destination = platform::PathOf(record.folder) / platform::PathOf(file.name);
        RestoredFile restored{file.name, RestoredFile::Outcome::PutBack, {}};
        std::error_code error;
        // Looks at the entry itself, so a link whose target is missing still counts as standing.
        const bool standing = fs::exists(fs::symlink_status(destination, error));
        // A free destination is filled even without force. If the run wrote 20 bytes and 25 stand
        // there now, the file is reported as Changed and stays in the store.
        if (standing && !force && !IsWhatTheRunWrote(destination, file))
            restored.outcome = RestoredFile::Outcome::Changed;
        else if (const std::error_code failed = PutBack(KeptFilesOf(runFolder) / platform::PathOf(file.name), destination))
            restored = {file.name, RestoredFile::Outcome::Failed, failed};
        report.files.push_back(restored);
    }
    // Runs after the whole loop, in which one failure does not stop the other files; those Changed
    // or Failed stay listed for a later restore.
    KeepOnlyRemaining(runFolder, record, report.files);
    return report;
}

}  // namespace hoarvale::batch
