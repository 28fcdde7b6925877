#include "platform/files/replacement_file.h"

#include <optional>
#include <string>

#include "platform/base/native_path.h"
#include "platform/files/temporary_names.h"

namespace hoarvale::platform {

namespace {

namespace fs = std::filesystem;

// How many random names are tried before a folder is taken for full.
constexpr int kNameAttempts = 100;
// How many links a path may pass through, as the kernel allows.
constexpr int kMaxLinks = 40;

// Tries random temporary names beside the destination until `take` takes one, which `taken` is then set to. `take`
// fails with file_exists for a name already in use, and another is tried; any other failure ends the trying.
template <typename Take>
std::error_code TakeTemporaryName(const fs::path &destination, std::string &taken, Take take)
{
    const std::string prefix = replacement::TemporaryPrefix(destination);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = prefix + replacement::RandomLetters();
        const std::error_code error = take(name);
        if (!error)
            taken = std::move(name);
        if (error != std::errc::file_exists)
            return error;
    }
    return std::make_error_code(std::errc::file_exists);
}

// What stood at a destination when its replacement began.
struct StandingFile {
    enum class Kind {
        // Nothing: the replacement may be a file without a name.
        Nothing,
        // A file to be replaced, or a link whose end could not be looked at.
        Replaceable,
        Folder,
        BlockDevice,
        // A character device or a pipe, which is written straight into.
        WrittenInto,
    };

    Kind kind = Kind::Nothing;
    // None where nothing stood.
    std::optional<FileIdentity> identity;
    // For WrittenInto: the program's own open file that the destination leads to, written through a handle of its
    // own rather than opened again; none for a device or pipe opened by its path.
    std::optional<int> ownDescriptor;
    // Whether something was seen standing there, even a link that leads nowhere.
    bool exists = false;
    // A regular file its owner may not write, or on Windows one with the read-only attribute.
    bool readOnly = false;
};

// The program's open file that a link leads to through /proc/PID/fd, where /dev/stdout, /dev/stderr and /dev/fd/N
// lead; none for a path that leads elsewhere, and on systems without such links.
std::optional<int> OwnDescriptorBehind(const fs::path &destination)
{
    std::error_code error;
    // Asked each time: a forked child has a folder of its own.
    const fs::path ownFolder = fs::canonical("/proc/self/fd", error);
    if (error)
        return std::nullopt;
    fs::path hop = destination;
    for (int link = 0; link < kMaxLinks && fs::is_symlink(fs::symlink_status(hop, error)); ++link) {
        const fs::path folder = fs::canonical(hop.has_parent_path() ? hop.parent_path() : fs::path("."), error);
        if (!error && folder == ownFolder) {
            const std::string number = TextOf(hop.filename());
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
                return std::nullopt;
            return std::stoi(number);
        }
        const fs::path next = fs::read_symlink(hop, error);
        if (error)
            return std::nullopt;
        hop = next.is_absolute() ? next : hop.parent_path() / next;
    }
    return std::nullopt;
}

StandingFile::Kind KindOf(const Entry &entry)
{
    switch (entry.kind) {
    case Entry::Kind::Nothing:
        return StandingFile::Kind::Nothing;
    case Entry::Kind::Regular:
    case Entry::Kind::Link:
        return StandingFile::Kind::Replaceable;
    case Entry::Kind::Directory:
        return StandingFile::Kind::Folder;
    case Entry::Kind::Other:
        return entry.blockDevice ? StandingFile::Kind::BlockDevice : StandingFile::Kind::WrittenInto;
    }
    return StandingFile::Kind::Replaceable;
}

// Takes one look at what stands at the destination in its folder. A link that leads through the system's links to the
// program's own open files (/dev/stdout and /dev/fd/N on Linux) is written into through that open file, never
// replaced: the link is the system's, and opening it again could cut short a file the program appends to.
StandingFile LookAtDestination(const fs::path &destination, const Folder &folder)
{
    // A path that ends in a separator names the folder itself.
    const std::string name = TextOf(destination.filename());
    Entry entry = name.empty() ? folder.Look() : folder.Look(name);
    const bool exists = entry.kind != Entry::Kind::Nothing;
    std::optional<int> own;
    // Most destinations are nothing, or anything but a link, which the one look at the name itself settles.
    if (entry.kind == Entry::Kind::Link) {
        if (const std::error_code error = LookAt(destination, entry); error == std::errc::no_such_file_or_directory)
            entry = {};
        // Only a regular file behind such a link could be replaced by mistake; a device or pipe is written into
        // anyway.
        else if (!error && entry.kind == Entry::Kind::Regular)
            own = OwnDescriptorBehind(destination);
    }
    StandingFile standing{KindOf(entry), std::nullopt, own, exists, false};
    if (entry.kind != Entry::Kind::Nothing && entry.kind != Entry::Kind::Link)
        standing.identity = entry.identity;
    // The owner's write permission marks a protected file even for root, whom no permission stops.
    standing.readOnly = entry.kind == Entry::Kind::Regular && (entry.permissions & 0200) == 0;
    if (own)
        standing.kind = StandingFile::Kind::WrittenInto;
    return standing;
}

// Whether what stood at a destination is the file at `path`, of that identity when the caller has it open.
bool IsTheFile(const std::optional<FileIdentity> &standing, const fs::path &path,
               const std::optional<FileIdentity> &identity)
{
    if (!standing)
        return false;
    if (identity)
        return *identity == *standing;
    Entry other;
    return !LookAt(path, other) && other.identity == *standing;
}

// What the standing file is refused for: anything but nothing or a writable regular file when only files are
// accepted; a folder, which cannot be replaced, and a block device, never written, in any case.
std::error_code Refusal(const StandingFile &standing, ReplacementFile::Accepts accepts)
{
    using Kind = StandingFile::Kind;
    switch (accepts) {
    case ReplacementFile::Accepts::Nothing:
        if (standing.exists)
            return std::make_error_code(std::errc::file_exists);
        break;
    case ReplacementFile::Accepts::FilesOnly:
        if (standing.kind != Kind::Nothing && standing.kind != Kind::Replaceable)
            return NotAFileError();
        [[fallthrough]];
    case ReplacementFile::Accepts::AllButReadOnly:
        if (standing.readOnly)
            return ReadOnlyError();
        break;
    case ReplacementFile::Accepts::AnyWritable:
        break;
    }
    switch (standing.kind) {
    case Kind::Folder:
        return std::make_error_code(std::errc::is_a_directory);
    case Kind::BlockDevice:
        return BlockDeviceError();
    case Kind::Nothing:
    case Kind::Replaceable:
    case Kind::WrittenInto:
        break;
    }
    return {};
}

}  // namespace

std::error_code ReplacementFile::RefusalOf(const fs::path &destination, Accepts accepts)
{
    // A folder that cannot be opened refuses nothing here: the write fails as it would anyway.
    Folder folder;
    if (Folder::Open(destination.parent_path(), folder))
        return {};
    return Refusal(LookAtDestination(destination, folder), accepts);
}

bool ReplacementFile::WouldReplace(const fs::path &destination, const fs::path &path,
                                   const std::optional<FileIdentity> &identity)
{
    Folder folder;
    return !Folder::Open(destination.parent_path(), folder) &&
           IsTheFile(LookAtDestination(destination, folder).identity, path, identity);
}

ReplacementFile::ReplacementFile(fs::path destination, unsigned newFileMode, Accepts accepts, Replacing replacing,
                                 const Folder *folder)
    : destination_(std::move(destination)),
      folder_(folder != nullptr ? folder : &ownFolder_),
      name_(TextOf(destination_.filename())),
      freeNameOnly_(accepts == Accepts::Nothing),
      afterKeeping_(replacing == Replacing::AfterKeeping)
{
    // One look at what stands there now: a folder cannot be replaced, a block device is never written, a character
    // device or pipe is written into. Only that look decides, so nothing put there since is written through.
    const std::error_code notOpened =
        folder != nullptr ? std::error_code{} : Folder::Open(destination_.parent_path(), ownFolder_);
    const StandingFile standing = notOpened ? StandingFile{} : LookAtDestination(destination_, *folder_);
    replaced_ = standing.identity;
    replacesAFile_ = standing.kind == StandingFile::Kind::Replaceable;
    if (const std::error_code refused = Refusal(standing, accepts)) {
        Fail(refused);
        return;
    }
    if (notOpened) {
        Fail(notOpened);
        return;
    }
    switch (standing.kind) {
    case StandingFile::Kind::Folder:
    case StandingFile::Kind::BlockDevice:
        return;
    case StandingFile::Kind::WrittenInto:
        BeginStraight(standing.ownDescriptor);
        return;
    case StandingFile::Kind::Nothing:
    case StandingFile::Kind::Replaceable:
        // A new destination's bytes go to a file without a name, which is linked under the destination's name once
        // complete: the system removes it however the writer ends, and no temporary name is made and renamed. So do
        // those of a file linked in the place its caller frees once it has kept what stands there.
        unnamed_ = (standing.kind == StandingFile::Kind::Nothing || afterKeeping_) &&
                   !folder_->MakeUnnamed(newFileMode, file_);
        if (unnamed_)
            return;
        break;
    }
    if (const std::error_code error = TakeTemporaryName(destination_, temporary_, [&](const std::string &name) {
            return folder_->MakeHeld(name, newFileMode, file_, hold_);
        }))
        Fail(error);
}

ReplacementFile::ReplacementFile(const OpenFile &open) : destination_(open.shownAs)
{
    BeginStraight(open.descriptor);
    const Entry standing = file_.Look();
    if (standing.kind != Entry::Kind::Nothing)
        replaced_ = standing.identity;
    if (standing.blockDevice)
        Fail(BlockDeviceError());
}

void ReplacementFile::BeginStraight(std::optional<int> ownDescriptor)
{
    if (const std::error_code error = ownDescriptor ? platform::OpenFile::Duplicate(*ownDescriptor, file_)
                                                    : platform::OpenFile::OpenDevice(destination_, file_))
        Fail(error);
}

ReplacementFile::~ReplacementFile()
{
    Discard();
}

bool ReplacementFile::Replaces(const fs::path &path, const std::optional<FileIdentity> &identity) const
{
    return IsTheFile(replaced_, path, identity);
}

bool ReplacementFile::Write(std::span<const std::uint8_t> bytes)
{
    begun_ = true;
    return Put(bytes, std::nullopt);
}

bool ReplacementFile::Write(std::string_view text)
{
    return Write(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

bool ReplacementFile::Put(std::span<const std::uint8_t> bytes, std::optional<std::uintmax_t> offset)
{
    if (error_)
        return false;
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    const std::error_code error = offset ? file_.WriteAt(text, *offset) : file_.Append(text);
    return !error || Fail(error);
}

bool ReplacementFile::WriteFrom(std::FILE *source, std::uintmax_t offset, std::uintmax_t count)
{
    begun_ = true;
    if (error_)
        return false;
    // The source's own descriptor, lent for the copy and handed back: the stream still owns it.
    platform::OpenFile from(fileno(source));
    const std::error_code error = from.CopyTo(file_, offset, count);
    from.Release();
    return !error || Fail(error);
}

bool ReplacementFile::WriteWithFront(std::span<const std::uint8_t> front, std::FILE *source, std::uintmax_t size)
{
    if (front.size() > size)
        return Fail(std::make_error_code(std::errc::invalid_argument));
    // A file being made takes the whole source from the kernel and then the front over it, which is quicker than the
    // front first and the rest after it (docs/speed.md). A device or pipe written straight into takes its bytes in
    // order only.
    const bool beingMade = unnamed_ || !temporary_.empty();
    if (beingMade && !begun_)
        return WriteFrom(source, 0, size) && Put(front, 0);
    return Write(front) && WriteFrom(source, front.size(), size - front.size());
}

bool ReplacementFile::Commit(Durability durability)
{
    if (error_)
        return false;
    const bool synced = durability == Durability::Synced;
    // A file that replaces another keeps its permissions, as writing into the old one would have.
    const auto ready = [&](bool replaces) {
        Entry standing;
        const bool looked = replaces && !LookAt(destination_, standing);
        const std::error_code error = looked ? file_.SetPermissions(standing.permissions) : std::error_code{};
        return !error && synced ? file_.Sync() : error;
    };
    std::error_code error;
    bool linked = false;
    if (unnamed_) {
        // A new destination is not looked at again. A file that takes the place of one kept elsewhere takes its name
        // away first: the place stands empty from then on, and a link that fails leaves it so, for the caller to put
        // back what it kept.
        error = ready(replacesAFile_);
        const bool freed = !error && replacesAFile_ && !folder_->Unlink(name_);
        if (!error)
            error = folder_->LinkUnnamed(file_, name_);
        linked = !error;
        // A destination made since the start is replaced, as it would have been, unless only a free name is taken:
        // the file gets a temporary name and takes the destination's place as any other.
        if (error && (freed || error != std::errc::file_exists || freeNameOnly_ || (error = NameUnnamed()) ||
                      (error = ready(true))))
            return Fail(error);
    } else if (!temporary_.empty()) {
        error = ready(true);
    }
    if (!error && !linked)
        error = file_.Close();
    if (!error && !temporary_.empty())
        error = folder_->RenameInto(temporary_, *folder_, name_, !freeNameOnly_);
    if (error)
        return Fail(error);
    temporary_.clear();
    Discard();
    if (synced)
        folder_->Sync();
    return true;
}

void ReplacementFile::Cancel()
{
    Fail(std::make_error_code(std::errc::operation_canceled));
}

std::error_code ReplacementFile::NameUnnamed()
{
    // Held while it has no name yet, so that no cleaner can take it for a leftover file once it has one.
    if (const std::error_code error = file_.Hold(hold_))
        return error;
    const std::error_code error = TakeTemporaryName(
        destination_, temporary_, [this](const std::string &name) { return folder_->LinkUnnamed(file_, name); });
    if (!error)
        unnamed_ = false;
    return error;
}

bool ReplacementFile::Fail(std::error_code error)
{
    if (!error_)
        error_ = error;
    Discard();
    return false;
}

void ReplacementFile::Discard()
{
    file_ = platform::OpenFile();
    if (!temporary_.empty()) {
        folder_->Remove(temporary_);
        temporary_.clear();
    }
    // The hold goes last, once the file is renamed or removed.
    hold_ = platform::OpenFile();
}

std::error_code ReplaceFileContents(const fs::path &destination, std::string_view text,
                                    ReplacementFile::Durability durability, unsigned newFileMode)
{
    ReplacementFile file(destination, newFileMode);
    if (file.Write(text))
        file.Commit(durability);
    return file.Error();
}

}  // namespace hoarvale::platform
