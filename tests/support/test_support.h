#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hoarvale::testing {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Points XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_RUNTIME_DIR, XDG_CACHE_HOME, HOME and WINEPREFIX into a fresh
// folder for the object's life, so no test touches the real user's files; the previous values come back afterwards.
class IsolatedUserFolders {
public:
    IsolatedUserFolders();
    ~IsolatedUserFolders();
    IsolatedUserFolders(const IsolatedUserFolders &) = delete;
    IsolatedUserFolders &operator=(const IsolatedUserFolders &) = delete;

    const std::filesystem::path &root() const { return root_.path(); }
    std::filesystem::path ConfigHome() const { return root_ / "config"; }
    std::filesystem::path ConfigDir() const { return root_ / "xdg"; }
    std::filesystem::path RuntimeDir() const { return root_ / "runtime"; }
    std::filesystem::path CacheHome() const { return root_ / "cache"; }
    std::filesystem::path Home() const { return root_ / "home"; }
    // An empty folder until a test makes a prefix in it.
    std::filesystem::path WinePrefix() const { return root_ / "wine"; }

private:
    TempDir root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

Bytes ReadBytes(const std::filesystem::path &path);
void WriteBytes(const std::filesystem::path &path, const Bytes &bytes);
void WriteText(const std::filesystem::path &path, std::string_view text);
// The texts as lines, each ended by a line feed.
std::string LinesOf(const std::vector<std::string> &texts);

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the body in a child process whose files may grow to at most maxBytes; going beyond makes the write fail
// (the signal that would end the process is ignored), as on a full disk. Returns the body's result, or 128 plus the
// signal that ended the child.
int RunWithFileSizeLimit(std::uint64_t maxBytes, const std::function<int()> &body);

// Runs a program with the given arguments (no shell) and collects what it printed and its exit code. With
// standardOutput, what it prints goes to that file instead (/dev/full, say).
ProcessResult RunProcess(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                         const std::filesystem::path &standardOutput = {});

}  // namespace hoarvale::testing
