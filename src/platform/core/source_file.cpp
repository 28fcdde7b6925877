#include "source_file.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace hoarvale::platform {

Source OpenSource(const std::filesystem::path &path, std::uintmax_t mostBytes)
{
#ifdef _WIN32
    File file(_wfopen(path.c_str(), L"rb"));
    // Windows opens no folder as a file at all, so a folder is told apart before calling the source unreadable;
    // the reason the open failed stays for the message.
    const int openError = errno;
    std::error_code notFound;
    if (!file && std::filesystem::is_directory(path, notFound))
        return {nullptr, SourceProblem::NotAFile, 0};
    errno = openError;
    struct _stat64 status {};
    if (!file || _fstat64(_fileno(file.get()), &status) != 0)
        return {nullptr, SourceProblem::Unreadable, 0};
    const bool regular = (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    File file(handle < 0 ? nullptr : fdopen(handle, "rb"));
    if (handle >= 0 && !file)
        close(handle);
    struct stat status {};
    if (!file || fstat(handle, &status) != 0)
        return {nullptr, SourceProblem::Unreadable, 0};
    const bool regular = S_ISREG(status.st_mode);
#endif
    if (!regular)
        return {nullptr, SourceProblem::NotAFile, 0};
    if (static_cast<std::uintmax_t>(status.st_size) > mostBytes)
        return {nullptr, SourceProblem::TooLarge, 0};
    // Unbuffered: the blocks read are large already, and a second buffer would only add a copy.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return {std::move(file), std::nullopt, static_cast<std::uintmax_t>(status.st_size)};
}

}  // namespace hoarvale::platform
