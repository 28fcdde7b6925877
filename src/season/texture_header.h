#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// What a source's header says it is. The rewrite takes every source to be an 8-bit bitmap with the 54-byte header
// and the full 256-entry colour table right after it, and rewrites bytes 54 to 1077 of anything else just the same.
namespace hoarvale::season {

// How a file with these first bytes differs from such a bitmap, in a few words ("a 24-bit bitmap", "not a
// bitmap"); none when it is one.
std::optional<std::string> TextureMismatch(std::span<const std::uint8_t> firstBytes);

}  // namespace hoarvale::season
