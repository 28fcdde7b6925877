#include "platform/files/replacement_file.h"

#include <cerrno>
#include <optional>
#include <string>

#include "platform/base/native_path.h"
#include "platform/files/replacement_system.h"
#include "platform/files/temporary_names.h"

namespace hoarvale::platform {

namespace {

namespace fs = std::filesystem;

enum class ReplacementFault { BlockDevice = 1, SourceEnded, NotAFile, ReadOnly };

class ReplacementCategory final : public std::error_category {
public:
    const char *name() const noexcept override { return "replacement file"; }
    std::string message(int fault) const override
    {
        switch (static_cast<ReplacementFault>(fault)) {
        case ReplacementFault::BlockDevice:
            return "a block device is never written";
        case ReplacementFault::SourceEnded:
            return "the source file was cut short while it was copied";
        case ReplacementFault::NotAFile:
            return "not a regular file; only a file is ever replaced here";
        case ReplacementFault::ReadOnly:
            return "the file is read-only and is never replaced";
        }
        return "unknown fault";
    }
};

std::error_code ReplacementError(ReplacementFault fault)
{
    static const ReplacementCategory category;
    return {static_cast<int>(fault), category};
}

// How many random names are tried before a folder is taken for full.
constexpr int kNameAttempts = 100;

// Tries random temporary names beside the destination until `take` takes one, and returns it. `take` fails with
// errno EEXIST for a name already in use, and another is tried; any other errno ends the trying. None, with errno
// set, when no name was taken.
template <typename Take>
std::optional<fs::path> TakeTemporaryName(const fs::path &destination, Take take)
{
    const std::string prefix = replacement::TemporaryPrefix(destination);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        fs::path name = destination.parent_path() / PathOf(prefix + replacement::RandomLetters());
        if (take(name))
            return name;
        if (errno != EEXIST)
            return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

}  // namespace

namespace {

// What the standing file is refused for: anything but nothing or a writable regular file when only files are
// accepted; a folder, which cannot be replaced, and a block device, never written, in any case.
std::error_code Refusal(const replacement::StandingFile &standing, ReplacementFile::Accepts accepts)
{
    using Kind = replacement::StandingFile::Kind;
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
        return {EISDIR, std::generic_category()};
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
    return Refusal(replacement::LookAtDestination(destination), accepts);
}

ReplacementFile::ReplacementFile(fs::path destination, unsigned newFileMode, Accepts accepts)
    : destination_(std::move(destination)), freeNameOnly_(accepts == Accepts::Nothing)
{
    // One look at what stands there now: a folder cannot be replaced, a block device is never written, a character
    // device or pipe is written into. Only that look decides, so nothing put there since is written through.
    const replacement::StandingFile standing = replacement::LookAtDestination(destination_);
    replaced_ = standing.identity;
    replacesAFile_ = standing.kind == replacement::StandingFile::Kind::Replaceable && standing.exists;
    if (const std::error_code refused = Refusal(standing, accepts)) {
        Fail(refused);
        return;
    }
    switch (standing.kind) {
    case replacement::StandingFile::Kind::Folder:
    case replacement::StandingFile::Kind::BlockDevice:
        return;
    case replacement::StandingFile::Kind::WrittenInto:
        BeginStraight(standing);
        return;
    case replacement::StandingFile::Kind::Nothing:
        if (BeginUnnamed(standing, newFileMode))
            return;
        break;
    case replacement::StandingFile::Kind::Replaceable:
        break;
    }
    std::optional<fs::path> temporary = TakeTemporaryName(destination_, [&](const fs::path &name) {
        file_ = replacement::CreateExclusive(name, newFileMode);
        if (file_ < 0)
            return false;
        if (replacement::HoldTemporary(file_, lock_))
            return true;
        // A cleaner took the new file for a leftover one; it removes it, and another name is tried.
        replacement::CloseFile(file_);
        replacement::CloseFile(lock_);
        file_ = lock_ = -1;
        errno = EEXIST;
        return false;
    });
    if (!temporary) {
        Fail(errno);
        return;
    }
    temporary_ = std::move(*temporary);
}

ReplacementFile::ReplacementFile(const OpenFile &open) : destination_(open.shownAs)
{
    const replacement::StandingFile standing = replacement::LookAtOpenFile(open.descriptor);
    replaced_ = standing.identity;
    if (standing.kind == replacement::StandingFile::Kind::BlockDevice)
        Fail(BlockDeviceError());
    else
        BeginStraight(standing);
}

void ReplacementFile::BeginStraight(const replacement::StandingFile &standing)
{
    file_ = standing.descriptor ? replacement::DuplicateStraight(*standing.descriptor)
                                : replacement::OpenStraight(destination_);
    if (file_ < 0)
        Fail(errno);
}

bool ReplacementFile::BeginUnnamed(const replacement::StandingFile &standing, unsigned newFileMode)
{
    // Made with the standing file's permissions, the new file has them already unless the umask takes some away.
    const unsigned mode = standing.permissions.value_or(newFileMode);
    file_ = replacement::CreateUnnamed(destination_.parent_path(), mode);
    if (file_ >= 0 && standing.permissions && replacement::CreatedPermissions(mode) != standing.permissions &&
        !replacement::SetPermissions(file_, *standing.permissions)) {
        replacement::CloseFile(file_);
        file_ = -1;
    }
    unnamed_ = file_ >= 0;
    return unnamed_;
}

ReplacementFile::~ReplacementFile()
{
    Discard();
}

bool ReplacementFile::Replaces(const fs::path &path, const std::optional<FileIdentity> &identity) const
{
    if (identity && replaced_)
        return *identity == *replaced_;
    return replacement::WasStanding(destination_, replaced_, path);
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
    while (!error_ && !bytes.empty()) {
        const auto count = offset ? replacement::WriteSomeAt(file_, bytes.data(), bytes.size(), *offset)
                                  : replacement::WriteSome(file_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Fail(count < 0 ? errno : ENOSPC);
        bytes = bytes.subspan(static_cast<std::size_t>(count));
        if (offset)
            *offset += static_cast<std::uintmax_t>(count);
    }
    return !error_;
}

bool ReplacementFile::Commit(Durability durability)
{
    const bool synced = durability == Durability::Synced;
    if (error_)
        return false;
    if (unnamed_) {
        if (synced && !replacement::SyncFile(file_))
            return Fail(errno);
        if (replacement::LinkUnnamed(file_, destination_)) {
            unnamed_ = false;
            Discard();
            if (synced)
                replacement::SyncFolder(destination_.parent_path());
            return true;
        }
        // A destination made since the start is replaced, as it would have been, unless only a free name is taken:
        // the file gets a temporary name and takes the destination's place as any other.
        if (errno != EEXIST || freeNameOnly_ || !NameUnnamed())
            return Fail(errno);
    }
    if ((!temporary_.empty() && !replacement::KeepPermissions(file_, destination_)) ||
        (synced && !temporary_.empty() && !replacement::SyncFile(file_)))
        return Fail(errno);
    const int file = file_;
    file_ = -1;
    if (!replacement::CloseFile(file))
        return Fail(errno);
    if (!temporary_.empty() && !(freeNameOnly_ ? replacement::MoveToFreeName(temporary_, destination_)
                                               : replacement::MoveInPlace(temporary_, destination_, synced)))
        return Fail(errno);
    temporary_.clear();
    Discard();
    if (synced)
        replacement::SyncFolder(destination_.parent_path());
    return true;
}

bool ReplacementFile::NameUnnamed()
{
    // Locked while it has no name yet, so that no cleaner can take it for a leftover file once it has one.
    replacement::HoldUnnamed(file_, lock_);
    std::optional<fs::path> temporary =
        TakeTemporaryName(destination_, [this](const fs::path &name) { return replacement::LinkUnnamed(file_, name); });
    if (!temporary)
        return false;
    temporary_ = std::move(*temporary);
    unnamed_ = false;
    return true;
}

bool ReplacementFile::Fail(int error)
{
    return Fail(std::error_code(error != 0 ? error : EIO, std::generic_category()));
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
    if (file_ >= 0)
        replacement::CloseFile(file_);
    file_ = -1;
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        temporary_.clear();
    }
    // The lock goes last, once the file is renamed or removed.
    if (lock_ >= 0)
        replacement::CloseFile(lock_);
    lock_ = -1;
}

std::error_code BlockDeviceError()
{
    return ReplacementError(ReplacementFault::BlockDevice);
}

std::error_code SourceEndedError()
{
    return ReplacementError(ReplacementFault::SourceEnded);
}

std::error_code NotAFileError()
{
    return ReplacementError(ReplacementFault::NotAFile);
}

std::error_code ReadOnlyError()
{
    return ReplacementError(ReplacementFault::ReadOnly);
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
