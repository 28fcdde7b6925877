/*
 * Turns a FileError into the text people read and the exception that carries it. RaiseFileError
 * picks the exception type by fault and takes its text from Message, which builds on the free
 * message functions and, for a size limit, on ByteSizeText. The system's reason goes into neither,
 * so a caller that wants it shown must add it.
 */
#include "platform/base/file_fault.h"

#include <cstdio>

#include "platform/base/exceptions.h"

namespace hoarvale::platform {

std::string FileError::Message() const
{
    switch (fault) {
    case FileFault::StreamRead:
        return "Stream read error";
    case FileFault::NotValid:
        return "Bitmap image is not valid";
    case FileFault::TooLarge:
        return CannotOpenFileMessage(path) + ": " + TooLargeReason(limit);
    // Listed without a default, so a compiler can warn when a new fault is left out.
    case FileFault::Missing:
    case FileFault::OnlyAFolder:
    case FileFault::Unreadable:
    case FileFault::NotAFile:
        break;
    }
    return CannotOpenFileMessage(path);
}

// Must stay in step with Message: false for just the two faults whose text leaves out the path.
bool FileError::NamesTheFile() const
{
    switch (fault) {
    case FileFault::StreamRead:
    case FileFault::NotValid:
        return false;
    case FileFault::Missing:
    case FileFault::OnlyAFolder:
    case FileFault::Unreadable:
    case FileFault::NotAFile:
    case FileFault::TooLarge:
        break;
    }
    return true;
}

std::string CannotOpenFileMessage(std::string_view path)
{
    return "Cannot open file " + std::string(path);
}

std::string CannotCreateFileMessage(std::string_view path)
{
    return "Cannot create file " + std::string(path);
}

std::string TooLargeReason(std::uintmax_t limit)
{
    return "larger than " + ByteSizeText(limit) + ", the most a texture may hold";
}

std::string ByteSizeText(std::uintmax_t bytes, SizeRounding rounding)
{
    constexpr const char *kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (rounding == SizeRounding::OneDecimal && bytes >= 1024) {
        double size = static_cast<double>(bytes);
        const char *unit = kUnits[0];
        // 1536 bytes become 1.5 and stop at "1.5 KiB"; beyond the last unit the number just grows,
        // as in "2048.0 TiB".
        for (const char *larger : kUnits) {
            unit = larger;
            size /= 1024;
            if (size < 1024)
                break;
        }
        char text[48];
        std::snprintf(text, sizeof text, "%.1f %s", size, unit);
        return text;
    }
    std::string unit = "bytes";
    for (const char *larger : kUnits) {
        // Zero divides evenly every time and would end as "0 TiB" without its own test. 1536
        // leaves a remainder at once and stays "1536 bytes".
        if (bytes == 0 || bytes % 1024 != 0)
            break;
        bytes /= 1024;
        unit = larger;
    }
    return std::to_string(bytes) + " " + unit;
}

void RaiseFileError(const FileError &error)
{
    switch (error.fault) {
    case FileFault::StreamRead:
        throw EReadError(error.Message());
    case FileFault::NotValid:
        throw EInvalidGraphic(error.Message());
    case FileFault::Missing:
    case FileFault::OnlyAFolder:
    case FileFault::Unreadable:
    case FileFault::NotAFile:
    case FileFault::TooLarge:
        break;
    }
    throw EFOpenError(error.Message());
}

}  // namespace hoarvale::platform
