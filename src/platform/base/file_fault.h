#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// Why a named file cannot be taken as a picture or a texture: the one list of faults that reading a file, checking
// a bitmap and selecting or converting a texture report, with the platform's message for each.
namespace hoarvale::platform {

enum class FileFault {
    Missing,      // Nothing of that name is there.
    OnlyAFolder,  // A texture looked up by its name finds only a folder of it, which no file list shows: not found.
    Unreadable,   // It is there but does not open, or a read fails; the reason says why.
    NotAFile,     // A folder, device or pipe: never opened.
    TooLarge,     // Beyond the reader's limit, when opened or while it was read.
    StreamRead,   // It ends inside its headers.
    NotValid,     // Not a bitmap that loads.
};

struct FileError {
    FileFault fault = FileFault::Missing;
    std::string path = {};
    std::error_code reason = {};  // The system's reason, for Missing and Unreadable.
    std::uintmax_t limit = 0;     // The most the reader takes, for TooLarge.

    // The platform's message: "Cannot open file <path>" (with the limit, for a file too large), "Stream read error"
    // or "Bitmap image is not valid".
    std::string Message() const;
    // Whether the message names the file already.
    bool NamesTheFile() const;
};

// "Cannot open file <path>", the message of every file that does not open.
std::string CannotOpenFileMessage(std::string_view path);
// "Cannot create file <path>", the message of every file that cannot be written.
std::string CannotCreateFileMessage(std::string_view path);
// "larger than <limit>, the most a texture may hold": why a file beyond the reader's limit is refused.
std::string TooLargeReason(std::uintmax_t limit);

// How a size is written for people. Exact: in the largest unit it is a whole number of ("64 MiB", "66561 KiB",
// "300 bytes"), as a limit is given. OneDecimal: with one decimal of the largest unit it is at least one of
// ("19.4 MiB"), and below a KiB in bytes, as a size is read at a glance.
enum class SizeRounding { Exact, OneDecimal };

// A size in bytes as people read it.
std::string ByteSizeText(std::uintmax_t bytes, SizeRounding rounding = SizeRounding::Exact);

// Raises the platform's exception for the error: EFOpenError for a file that does not open or is too large,
// EReadError or EInvalidGraphic for one that is no bitmap, each with the error's message.
[[noreturn]] void RaiseFileError(const FileError &error);

}  // namespace hoarvale::platform
