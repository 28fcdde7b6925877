/*
 * Loads a bitmap's bytes after a look at no more than the first 18, and turns a fault into message
 * text or an exception. ReadBitmapFile gives back either the bytes or a fault with no bytes. A
 * caller that wants an exception passes that fault and the path to RaiseBitmapFault, which takes
 * its text from BitmapFaultMessage.
 */
#include "bitmap_file.h"

#include <utility>

#include "platform/core/exceptions.h"
#include "platform/core/source_file.h"

namespace hoarvale::platform {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoLengthEnd = 18;

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    // All four bytes from offset on must exist. They are widened before the shift because a top
    // byte of 128 or more would reach the sign bit of an int. 28 00 00 00 gives 40.
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

}  // namespace

std::optional<BitmapFault> CheckBitmapHeaders(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    // Length is tested before the signature, so a file of 1 to 13 bytes is a read error even when
    // it does not begin with BM.
    if (bytes.size() < kFileHeaderBytes)
        return BitmapFault::StreamRead;
    if (bytes[0] != 'B' || bytes[1] != 'M')
        return BitmapFault::NotValid;
    // The length of the information header tells which of the two known layouts follows.
    if (bytes.size() < kInfoLengthEnd)
        return BitmapFault::StreamRead;
    const std::uint32_t infoLength = LittleEndian32(bytes, kFileHeaderBytes);
    if (infoLength != 12 && infoLength != 40)
        return BitmapFault::NotValid;
    return std::nullopt;
}

BitmapFile ReadBitmapFile(const std::string &path)
{
    SourceBytes read = ReadSource(path, kMostBitmapFileBytes);
    // A file larger than any picture the decoder accepts cannot be one.
    if (read.problem == SourceProblem::TooLarge)
        return {{}, BitmapFault::NotValid};
    if (read.problem)
        return {{}, BitmapFault::CannotOpen};
    if (const std::optional<BitmapFault> fault = CheckBitmapHeaders(read.bytes))
        return {{}, fault};
    return {std::move(read.bytes), std::nullopt};
}

std::string BitmapFaultMessage(BitmapFault fault, const std::string &path)
{
    switch (fault) {
    case BitmapFault::CannotOpen:
        return FormatMessage("Cannot open file %s", path);
    case BitmapFault::StreamRead:
        return "Stream read error";
    case BitmapFault::NotValid:
        break;
    }
    return "Bitmap image is not valid";
}

void RaiseBitmapFault(BitmapFault fault, const std::string &path)
{
    const std::string message = BitmapFaultMessage(fault, path);
    switch (fault) {
    case BitmapFault::CannotOpen:
        throw EFOpenError(message);
    case BitmapFault::StreamRead:
        throw EReadError(message);
    // NotValid leaves the switch for the last throw, so no path returns.
    case BitmapFault::NotValid:
        break;
    }
    throw EInvalidGraphic(message);
}

}  // namespace hoarvale::platform
