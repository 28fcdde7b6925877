/*
 * Reads a whole file and lets its bytes through only if CheckBitmapHeaders accepts them; otherwise
 * the result holds the fault, the path and no bytes.
 */
#include "platform/bitmap/bitmap_file.h"

#include <utility>

#include "platform/base/native_path.h"
#include "platform/bitmap/bitmap_decode.h"
#include "platform/files/input_file.h"

namespace hoarvale::platform {

BitmapFile ReadBitmapFile(const std::string &path)
{
    InputBytes read = ReadInputFile(PathOf(path), kMaxBitmapFileBytes);
    // A file larger than any picture the decoder accepts cannot be one.
    if (read.fault == FileFault::TooLarge)
        return {{}, FileError{FileFault::NotValid, path}};
    // Other read faults pass through unchanged, with the reader's reason; only TooLarge is
    // translated.
    if (read.fault)
        return {{}, FileError{*read.fault, path, read.reason}};
    if (const std::optional<FileFault> fault = CheckBitmapHeaders(read.bytes))
        return {{}, FileError{*fault, path}};
    return {std::move(read.bytes), std::nullopt};
}

}  // namespace hoarvale::platform
