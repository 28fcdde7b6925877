#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace hoarvale::testing {

Bytes ReadBytes(const std::filesystem::path &path);
std::string ReadText(const std::filesystem::path &path);
void WriteBytes(const std::filesystem::path &path, const Bytes &bytes);
void WriteText(const std::filesystem::path &path, std::string_view text);
// The texts as lines, each ended by a line feed.
std::string LinesOf(const std::vector<std::string> &texts);

// Makes a named pipe (a FIFO) at the path; false where the system has none in its folders, as on Windows.
bool MakeFifo(const std::filesystem::path &path);

// Every file and folder below the root, with each file's content (or what it is, for links and special files), so
// a test can show nothing was written; on Windows also every key and value below the keys the tests use.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path &root);

}  // namespace hoarvale::testing
