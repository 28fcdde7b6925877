#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/file_fault.h"

namespace hoarvale::platform {

struct BitmapFile {
    std::vector<std::uint8_t> bytes;  // The whole file when it passed the checks; empty for an empty file.
    std::optional<FileError> error;
};

// The most a bitmap file may hold: a little over the largest picture the decoder accepts (2^28 pixels of 4 bytes).
inline constexpr std::uintmax_t kMaxBitmapFileBytes = (std::uintmax_t{1} << 30) + (std::uintmax_t{1} << 20);

// Reads a bitmap file through the safe reader (a regular file of at most kMaxBitmapFileBytes, opened without
// blocking) and checks its file header ("BM") and the length of its information header (12 or 40 bytes).
// An empty file passes: it loads as an empty bitmap. A file larger than any picture is not valid.
BitmapFile ReadBitmapFile(const std::string &path);

}  // namespace hoarvale::platform
