#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

// Opening a file that a user names: only a regular file of at most a given size counts.
namespace hoarvale::platform {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class SourceProblem { Unreadable, NotAFile, TooLarge };

struct Source {
    File file;  // Unbuffered.
    std::optional<SourceProblem> problem;
    std::uintmax_t size = 0;  // When it was opened; a file may still grow or shrink while it is read.
};

// Opening does not wait for a writer, so a pipe cannot hang it; errno tells why an unreadable source failed.
Source OpenSource(const std::filesystem::path &path, std::uintmax_t mostBytes);

}  // namespace hoarvale::platform
