#include "platform/files/input_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/files/handles.h"

namespace hoarvale::platform {

namespace {

std::error_code LastError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

InputFile Refused(FileFault fault, std::error_code reason = {})
{
    return {nullptr, fault, reason, 0, std::nullopt};
}

// A path that leads to nothing is Missing; any other failure to open is Unreadable.
InputFile NotOpened(std::error_code reason)
{
    const bool missing = reason == std::errc::no_such_file_or_directory || reason == std::errc::not_a_directory;
    return Refused(missing ? FileFault::Missing : FileFault::Unreadable, reason);
}

InputFile NotAFile(bool folder)
{
    return Refused(FileFault::NotAFile, folder ? std::make_error_code(std::errc::is_a_directory) : std::error_code());
}

#ifdef _WIN32
bool Takes(unsigned short mode, Readable readable)
{
    return (mode & _S_IFMT) == _S_IFREG || (readable == Readable::RegularFileOrPipe && (mode & _S_IFMT) == _S_IFIFO);
}
#else
bool Takes(mode_t mode, Readable readable)
{
    return S_ISREG(mode) || (readable == Readable::RegularFileOrPipe && S_ISFIFO(mode));
}
#endif

// The handle as a file, or why not; the handle is closed either way when the file cannot be made.
InputFile FromHandle(int handle)
{
    File file(fdopen(handle, "rb"));
    if (!file) {
        const std::error_code reason = LastError();
        close(handle);
        return Refused(FileFault::Unreadable, reason);
    }
    return {std::move(file), std::nullopt, {}, 0, std::nullopt};
}

// Checks what an open file reads from and keeps it when the reader takes it. A FIFO opened without waiting is made
// to wait for its writers' bytes from here on.
InputFile Take(InputFile opened, std::uintmax_t maxBytes, Readable readable, bool openedWithoutWaiting)
{
    if (opened.fault)
        return opened;
#ifdef _WIN32
    static_cast<void>(openedWithoutWaiting);
    struct _stat64 status {};
    if (_fstat64(_fileno(opened.file.get()), &status) != 0)
        return Refused(FileFault::Unreadable, LastError());
    const bool pipe = (status.st_mode & _S_IFMT) == _S_IFIFO;
    const bool folder = (status.st_mode & _S_IFMT) == _S_IFDIR;
#else
    const int handle = fileno(opened.file.get());
    struct stat status {};
    if (fstat(handle, &status) != 0)
        return Refused(FileFault::Unreadable, LastError());
    const bool pipe = S_ISFIFO(status.st_mode);
    const bool folder = S_ISDIR(status.st_mode);
    if (pipe && openedWithoutWaiting) {
        const int flags = fcntl(handle, F_GETFL);
        if (flags < 0 || fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return Refused(FileFault::Unreadable, LastError());
    }
#endif
    if (!Takes(status.st_mode, readable))
        return NotAFile(folder);
    if (!pipe && static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        return Refused(FileFault::TooLarge);
    // Unbuffered: the blocks read are large already, and a second buffer would only add a copy.
    std::setvbuf(opened.file.get(), nullptr, _IONBF, 0);
    opened.size = pipe ? 0 : static_cast<std::uintmax_t>(status.st_size);
#ifndef _WIN32
    opened.identity = FileIdentity(status.st_dev, status.st_ino);
#endif
    return opened;
}

}  // namespace

InputFile OpenInputFile(const std::filesystem::path &path, std::uintmax_t maxBytes, Readable readable)
{
    errno = 0;
#ifdef _WIN32
    // Windows opens no folder and no device by a file's path as a file, so the path is looked at first.
    std::error_code status;
    const std::filesystem::file_status kind = std::filesystem::status(path, status);
    const bool pipeTaken = readable == Readable::RegularFileOrPipe && kind.type() == std::filesystem::file_type::fifo;
    if (!status && kind.type() != std::filesystem::file_type::regular && !pipeTaken)
        return NotAFile(kind.type() == std::filesystem::file_type::directory);
    File file(_wfopen(path.c_str(), L"rb"));
    if (!file)
        return NotOpened(LastError());
    return Take({std::move(file), std::nullopt, {}, 0, std::nullopt}, maxBytes, readable, false);
#else
    // Opening a device can act on it (a tape rewinds, a modem line rises), so only what is a regular file (or a pipe
    // the reader takes) by its path is opened at all; the check on the opened file catches one swapped in since.
    // Nothing waits: a FIFO that no program writes into opens at once, and reads as empty.
    struct stat named {};
    if (stat(path.c_str(), &named) != 0)
        return NotOpened(LastError());
    if (!Takes(named.st_mode, readable))
        return NotAFile(S_ISDIR(named.st_mode));
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0)
        return NotOpened(LastError());
    return Take(FromHandle(handle), maxBytes, readable, true);
#endif
}

InputFile OpenStandardInput(std::uintmax_t maxBytes, Readable readable)
{
    // A handle of its own, so that closing it leaves the program's standard input as it was.
    OpenFile own;
    if (const std::error_code error = OpenFile::Duplicate(0, own))
        return NotOpened(error);
#ifdef _WIN32
    // Bytes as they come: the list's own rules read CR LF as LF.
    _setmode(own.Descriptor(), _O_BINARY);
#endif
    return Take(FromHandle(own.Release()), maxBytes, readable, false);
}

const char *NotReadableReason(Readable readable)
{
    switch (readable) {
    case Readable::RegularFile:
        return "not a regular file";
    case Readable::RegularFileOrPipe:
        return "not a regular file or a pipe";
    }
    return "not a regular file";
}

std::optional<FileFault> ReadFirst(InputFile &source, std::size_t count, std::vector<std::uint8_t> &bytes)
{
    bytes.clear();
    if (source.fault)
        return source.fault;
    bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(count, source.size)));
    errno = 0;
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), source.file.get()));
    if (std::ferror(source.file.get())) {
        bytes.clear();
        source.fault = FileFault::Unreadable;
        source.reason = LastError();
    }
    return source.fault;
}

std::int64_t ReadSome(InputFile &source, std::uint8_t *data, std::size_t size)
{
    if (source.fault)
        return -1;
    // The handle itself, not the stream: a stream's read waits until all it was asked for came or the pipe closed.
    for (;;) {
        errno = 0;
        // At most what one read on Windows takes.
        const auto count =
            read(fileno(source.file.get()), data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
        if (count >= 0)
            return count;
        if (errno == EINTR)
            continue;
        source.fault = FileFault::Unreadable;
        source.reason = LastError();
        return -1;
    }
}

std::optional<FileFault> ReadRest(InputFile &source, std::uintmax_t maxBytes, std::vector<std::uint8_t> &bytes)
{
    const auto fail = [&](FileFault fault, std::error_code reason = {}) {
        bytes.clear();
        source.fault = fault;
        source.reason = reason;
        return std::optional(fault);
    };
    if (source.fault)
        return fail(*source.fault, source.reason);
    // Room for one byte more than the file had when opened, so that one read shows the end of a file that stayed
    // the same; a file that grew since is read on in larger steps.
    const std::uintmax_t cap = maxBytes < UINTMAX_MAX ? maxBytes + 1 : maxBytes;
    std::size_t count = bytes.size();
    if (count > maxBytes)
        return fail(FileFault::TooLarge);
    bytes.resize(static_cast<std::size_t>(std::min(std::max<std::uintmax_t>(source.size + 1, count + 1), cap)));
    for (;;) {
        errno = 0;
        count += std::fread(bytes.data() + count, 1, bytes.size() - count, source.file.get());
        if (std::ferror(source.file.get()))
            return fail(FileFault::Unreadable, LastError());
        if (count > maxBytes)
            return fail(FileFault::TooLarge);
        if (count < bytes.size())
            break;
        bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(bytes.size() * 2, cap)));
    }
    bytes.resize(count);
    return std::nullopt;
}

InputBytes ReadInputFile(const std::filesystem::path &path, std::uintmax_t maxBytes)
{
    InputFile source = OpenInputFile(path, maxBytes);
    InputBytes read;
    read.fault = ReadRest(source, maxBytes, read.bytes);
    read.reason = source.reason;
    return read;
}

}  // namespace hoarvale::platform
