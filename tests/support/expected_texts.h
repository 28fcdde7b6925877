#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The texts the product shows that tests of several libraries expect, and the size limit those texts name, typed
// once: a reworded message is one edit here. Each is written out rather than taken from the product, so a change to
// a message shows as a failing test.
namespace hoarvale::testing {

// The platform's messages for a file that is no picture.
inline constexpr char kStreamReadError[] = "Stream read error";
inline constexpr char kNotAValidBitmap[] = "Bitmap image is not valid";

// The platform's messages for a file that does not open or cannot be written.
inline std::string CannotOpenFile(std::string_view path)
{
    return "Cannot open file " + std::string(path);
}

inline std::string CannotCreateFile(std::string_view path)
{
    return "Cannot create file " + std::string(path);
}

// The most a texture may hold, and how messages write it.
inline constexpr std::uintmax_t kTextureLimitBytes = std::uintmax_t{64} << 20;
inline constexpr char kTextureLimitText[] = "64 MiB";

// Why a file beyond a limit is refused, and the platform's whole message for it.
inline std::string LargerThanTheLimit(std::string_view limit = kTextureLimitText)
{
    return "larger than " + std::string(limit) + ", the most a texture may hold";
}

inline std::string TooLargeToOpen(std::string_view path, std::string_view limit = kTextureLimitText)
{
    return CannotOpenFile(path) + ": " + LargerThanTheLimit(limit);
}

// Why a reader or a replacement refuses what stands at a path.
inline constexpr char kNotARegularFile[] = "not a regular file";
inline constexpr char kNotAFileOrPipe[] = "not a regular file or a pipe";
inline constexpr char kOnlyAFileIsReplaced[] = "not a regular file; only a file is ever replaced here";
inline constexpr char kReadOnlyIsKept[] = "the file is read-only and is never replaced";

// What a file is that is not an 8-bit palette texture, when it is no bitmap at all.
inline constexpr char kNotABitmap[] = "not a bitmap";

}  // namespace hoarvale::testing
