#pragma once

#include <filesystem>
#include <string>

// The names of the temporary files a replacement is written into, which a later writer finds by name and removes
// once no writer holds them.
namespace hoarvale::platform::replacement {

// The start of every temporary file's name for this destination: hidden, and named after the destination so that a
// later writer can find those left over.
std::string TemporaryPrefix(const std::filesystem::path &destination);

// Letters that make a temporary file's name after its prefix, different for every call.
std::string RandomLetters();

}  // namespace hoarvale::platform::replacement
