#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/named_rows.h"

namespace hoarvale::testing {

using Bytes = std::vector<std::uint8_t>;

// A file that fails to load, with the message its failure gives; a row of a table of such files, named by name.
struct FailingFile {
    const char *name;
    Bytes bytes;
    const char *message;
};

// A path the build names, as this program names that file: under Wine the build's Unix paths become the Windows
// paths Wine shows them at. Folders keep their trailing delimiter.
std::filesystem::path BuildPath(const std::string &path);

// Whether file names here may hold line ends and other control characters, as POSIX allows; Windows refuses them.
#ifdef _WIN32
inline constexpr bool kControlCharactersInFileNames = false;
#else
inline constexpr bool kControlCharactersInFileNames = true;
#endif

// A path written with '/' as this system writes it: the same here, on drive C with '\' on Windows.
std::string NativePath(std::string_view path);
// A file or folder below a folder this system named, the relative part given with '/': written as this system
// writes it.
std::string PathIn(std::string_view folder, std::string_view relative);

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
// On Windows, where the registry is real, it also clears the keys the tests use when it starts and when it ends, and
// HOME and WINEPREFIX stay as they are.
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

#ifdef _WIN32
enum class TestRoot { CurrentUser, LocalMachine, Both };
// Deletes the keys the tests write below the root.
void ClearTestKeys(TestRoot root);
// True when the program runs under Wine rather than on Windows itself.
bool UnderWine();
#endif

// Sets or removes an environment variable of this process.
void SetVariable(const char *name, const std::string &value);
void RemoveVariable(const char *name);

// Makes a named pipe (a FIFO) at the path; false where the system has none in its folders, as on Windows.
bool MakeFifo(const std::filesystem::path &path);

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
// signal that ended the child; none where the system has no such limit (Windows).
std::optional<int> RunWithFileSizeLimit(std::uint64_t maxBytes, const std::function<int()> &body);

// Runs the body in a child process that may take at most extraBytes more address space than this process holds, so
// an allocation beyond that fails. Returns as above; none where there is no such limit (Windows, and the sanitizer
// builds, whose shadow memory it would count).
std::optional<int> RunWithMemoryLimit(std::uint64_t extraBytes, const std::function<int()> &body);

// Runs a program with the given arguments (no shell) and collects what it printed and its exit code. With
// standardOutput, what it prints goes to that file instead (/dev/full, say). On Windows the CR LF line ends of its
// text streams come back as plain line ends.
ProcessResult RunProcess(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                         const std::filesystem::path &standardOutput = {});

// How RunLimitedProcess holds a program back, as a user's shell or system may.
struct ProcessLimits {
    // The most bytes a file may grow to, with the signal that going beyond sends left at its default, as
    // "ulimit -f" leaves it.
    std::optional<std::uint64_t> maxFileBytes;
    // Without root's rights: when the tests run as root, the program runs as the user nobody (65534), so whatever
    // it must reach needs rights for others.
    bool unprivileged = false;
};

// RunProcess under the limits; none where the system has no such limits (Windows).
std::optional<ProcessResult> RunLimitedProcess(const std::filesystem::path &program,
                                               const std::vector<std::string> &arguments, const ProcessLimits &limits);

// A block device that stands for a disk: a loop device over the given file, detached when the object goes. Only
// root can attach one, and only where the system has loop devices; otherwise the path is empty and the reason says
// why.
class LoopDevice {
public:
    explicit LoopDevice(const std::filesystem::path &backingFile);
    ~LoopDevice();
    LoopDevice(const LoopDevice &) = delete;
    LoopDevice &operator=(const LoopDevice &) = delete;

    const std::filesystem::path &path() const { return path_; }
    const std::string &reason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
    int device_ = -1;
};

}  // namespace hoarvale::testing
