#include "platform/files/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace hoarvale::platform {

namespace {

std::error_code LastError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

InputFile Refused(FileFault fault, std::error_code reason = {})
{
    return {nullptr, fault, reason, 0};
}

// A path that leads to nothing is Missing; any other failure to open is Unreadable.
InputFile NotOpened(std::error_code reason)
{
    const bool missing = reason == std::errc::no_such_file_or_directory || reason == std::errc::not_a_directory;
    return Refused(missing ? FileFault::Missing : FileFault::Unreadable, reason);
}

InputFile NotAFile(bool folder)
{
    return Refused(FileFault::NotAFile,
                   folder ? std::make_error_code(std::errc::is_a_directory) : std::error_code());
}

}  // namespace

InputFile OpenInputFile(const std::filesystem::path &path, std::uintmax_t maxBytes)
{
    errno = 0;
#ifdef _WIN32
    // Windows opens no folder and no device by a file's path as a file, so the path is looked at first.
    std::error_code status;
    const std::filesystem::file_status kind = std::filesystem::status(path, status);
    if (!status && kind.type() != std::filesystem::file_type::regular)
        return NotAFile(kind.type() == std::filesystem::file_type::directory);
    File file(_wfopen(path.c_str(), L"rb"));
    struct _stat64 opened {};
    if (!file || _fstat64(_fileno(file.get()), &opened) != 0)
        return NotOpened(LastError());
    const bool regular = (opened.st_mode & _S_IFMT) == _S_IFREG;
#else
    // Opening a device can act on it (a tape rewinds, a modem line rises), so only what is a regular file by its
    // path is opened at all; the check on the opened file catches one swapped in since.
    struct stat named {};
    if (stat(path.c_str(), &named) != 0)
        return NotOpened(LastError());
    if (!S_ISREG(named.st_mode))
        return NotAFile(S_ISDIR(named.st_mode));
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0)
        return NotOpened(LastError());
    File file(fdopen(handle, "rb"));
    if (!file) {
        const std::error_code reason = LastError();
        close(handle);
        return Refused(FileFault::Unreadable, reason);
    }
    struct stat opened {};
    if (fstat(handle, &opened) != 0)
        return Refused(FileFault::Unreadable, LastError());
    const bool regular = S_ISREG(opened.st_mode);
#endif
    if (!regular)
        return Refused(FileFault::NotAFile);
    if (static_cast<std::uintmax_t>(opened.st_size) > maxBytes)
        return Refused(FileFault::TooLarge);
    // Unbuffered: the blocks read are large already, and a second buffer would only add a copy.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return {std::move(file), std::nullopt, {}, static_cast<std::uintmax_t>(opened.st_size)};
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
