#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap/bitmap_decode.h"

namespace hoarvale::platform {

struct BitmapFile {
    std::vector<std::uint8_t> bytes;  // The whole file when it passed the checks; empty for an empty file.
    std::optional<BitmapFault> fault;
};

// The most a bitmap file may hold: a little over the largest picture the decoder accepts (2^28 pixels of 4 bytes).
inline constexpr std::uintmax_t kMostBitmapFileBytes = (std::uintmax_t{1} << 30) + (std::uintmax_t{1} << 20);

// Reads a bitmap file through the safe reader (a regular file of at most kMostBitmapFileBytes, opened without
// blocking) and checks its file header ("BM") and the length of its information header (12 or 40 bytes).
// An empty file passes: it loads as an empty bitmap.
BitmapFile ReadBitmapFile(const std::string &path);

// The message of the platform's exception for a fault: "Cannot open file <path>", "Stream read error" or "Bitmap
// image is not valid".
std::string BitmapFaultMessage(BitmapFault fault, const std::string &path);

// Raises the platform's exception for a fault: EFOpenError, EReadError or EInvalidGraphic with its message.
[[noreturn]] void RaiseBitmapFault(BitmapFault fault, const std::string &path);

}  // namespace hoarvale::platform
