#include "platform/bitmap/bitmap_file.h"

#include <utility>

#include "platform/base/exceptions.h"
#include "platform/files/source_file.h"

namespace hoarvale::platform {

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
    case BitmapFault::NotValid:
        break;
    }
    throw EInvalidGraphic(message);
}

}  // namespace hoarvale::platform
