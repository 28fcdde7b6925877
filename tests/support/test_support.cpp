/*
 * Gives tests control over their surroundings: paths, files, environment variables, registry keys,
 * child processes, resource limits and loop devices. TempDir, IsolatedUserFolders and LoopDevice
 * make a change in the constructor and undo it in the destructor, so the change lasts as long as
 * the object. RunProcess and RunLimitedProcess capture a child's output in files inside a TempDir
 * and read them before it goes. Where a system lacks a feature, the function returns false or an
 * empty optional, and LoopDevice keeps a reason, so a test can tell that from a failure of the
 * program it tries.
 */
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32
#include <random>

#include <windows.h>
#else
#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/loop.h>
#endif

// POSIX leaves this declaration to the program. RunProcess passes it to posix_spawn, so a child
// sees what SetVariable changed.
extern char **environ;
#endif

namespace hoarvale::testing {

#ifdef _WIN32

void SetVariable(const char *name, const std::string &value)
{
    // _putenv_s treats an empty value as a removal, so on Windows a variable cannot be set to
    // nothing this way.
    _putenv_s(name, value.c_str());
}

void RemoveVariable(const char *name)
{
    _putenv_s(name, "");
}

bool MakeFifo(const std::filesystem::path &)
{
    return false;
}

// Every key the tests write below the two roots. The Wine prefix is the test run's own, so clearing them touches
// nothing of the user's.
void ClearTestKeys(TestRoot which)
{
    const std::pair<HKEY, const char *> keys[] = {
        {HKEY_CURRENT_USER, "Software\\Brannick"},
        {HKEY_CURRENT_USER, "Software\\Other"},
        {HKEY_CURRENT_USER, "Software\\Host"},
        {HKEY_CURRENT_USER, "Software\\New"},
        {HKEY_CURRENT_USER, "Rimefold"},
        {HKEY_CURRENT_USER, "Software\\Microsoft\\Microsoft Games"},
        {HKEY_LOCAL_MACHINE, "Software\\Host"},
        {HKEY_LOCAL_MACHINE, "Software\\New"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Microsoft Games"},
    };
    for (const auto &[root, key] : keys) {
        // With CurrentUser the right side is false, so a local-machine key differs and is skipped;
        // with LocalMachine it is true and the current-user keys are skipped.
        if (which != TestRoot::Both && (root == HKEY_LOCAL_MACHINE) != (which == TestRoot::LocalMachine))
            continue;
        // RegDeleteKeyA refuses a key that still has subkeys, so the tree goes first. Results are
        // ignored: most runs find some of these keys absent.
        RegDeleteTreeA(root, key);
        RegDeleteKeyA(root, key);
    }
}

bool UnderWine()
{
    // An export of Wine's own ntdll that Windows' lacks. The library is in every Windows process,
    // so a handle to it can be had without loading it.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

#else

void SetVariable(const char *name, const std::string &value)
{
    // The 1 replaces a value that is already there; with 0 setenv would leave the old one and
    // still report success.
    setenv(name, value.c_str(), 1);
}

void RemoveVariable(const char *name)
{
    unsetenv(name);
}

bool MakeFifo(const std::filesystem::path &path)
{
    // The mode gives the owner alone read and write rights. False also means that mkfifo failed,
    // for example on a path already taken.
    return mkfifo(path.c_str(), 0600) == 0;
}

#endif

std::filesystem::path BuildPath(const std::string &path)
{
#ifdef _WIN32
    // The build names its files by their Unix paths when it runs the programs under Wine; Wine tells the name the
    // same file has for Windows programs. On Windows itself the path is already one.
    using ToDosName = wchar_t *(__cdecl *)(const char *);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Null on Windows itself, which has no such export; the path then goes straight to
    // make_preferred below. The detour through void * avoids a compiler warning about casting
    // between unlike function types.
    const auto toDos =
        reinterpret_cast<ToDosName>(reinterpret_cast<void *>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (path.starts_with('/') && toDos != nullptr) {
        if (wchar_t *dos = toDos(path.c_str())) {
            std::filesystem::path native(dos);
            // The name was allocated in the process heap and is the caller's to free. The path
            // above has copied it by then.
            HeapFree(GetProcessHeap(), 0, dos);
            return native;
        }
    }
    return std::filesystem::path(path).make_preferred();
#else
    return path;
#endif
}

std::string NativePath(std::string_view path)
{
#ifdef _WIN32
    // The drive is added only to a path from the root: "/tmp/a" becomes "C:\tmp\a", while "a/b"
    // becomes "a\b" and stays relative.
    std::string native = path.starts_with('/') ? "C:" + std::string(path) : std::string(path);
    std::replace(native.begin(), native.end(), '/', '\\');
    return native;
#else
    return std::string(path);
#endif
}

std::string PathIn(std::string_view folder, std::string_view relative)
{
    // The folder may already be in this system's form: on Windows "C:\x" and "a/b" join to
    // "C:\x/a/b", and NativePath turns the remaining slashes.
    return NativePath(std::string(folder) + "/" + std::string(relative));
}

TempDir::TempDir()
{
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("hoarvale-test-" + std::to_string(random()));
        std::error_code error;
        // False for a folder that already exists as well as for an error, so path_ takes only a
        // folder made by this object. That matters to the destructor, which deletes whatever path_
        // names. Once path_ is set, the loop ends.
        if (std::filesystem::create_directory(candidate, error))
            path_ = candidate;
    }
    if (path_.empty())
        throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "hoarvale-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's and makes the folder with rights for its owner
    // alone, so the buffer must be writable and is copied to path_ only afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
#endif
}

TempDir::~TempDir()
{
    // A destructor must not throw, so errors land here and are dropped. Each entry gets its rights
    // before the iterator moves on, which lets it step into a folder that was closed.
    std::error_code ignored;
    // Tests may take write rights away from folders; give them back so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
    std::filesystem::remove_all(path_, ignored);
}

IsolatedUserFolders::IsolatedUserFolders()
{
    const std::pair<const char *, std::filesystem::path> folders[] = {
        {"XDG_CONFIG_HOME", ConfigHome()},
        {"XDG_CONFIG_DIRS", ConfigDir()},
        {"XDG_RUNTIME_DIR", RuntimeDir()},
        {"XDG_CACHE_HOME", CacheHome()},
#ifndef _WIN32
        // A Windows program started from a test under Wine would take these for its own Wine's; nothing there reads
        // them.
        {"HOME", Home()},
        {"WINEPREFIX", WinePrefix()},
#endif
    };
    for (const auto &[name, folder] : folders) {
        const char *old = std::getenv(name);
        // The old value is copied before SetVariable replaces it, as getenv's pointer may not
        // outlast the change. An empty optional marks a variable that was not set, which is not
        // the same as one set to nothing.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        std::filesystem::create_directories(folder);
        SetVariable(name, folder.string());
    }
    // A real runtime folder is the user's own and private.
    std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
#ifdef _WIN32
    // Keys left by a run that ended without its destructors would otherwise show up in this test.
    ClearTestKeys(TestRoot::Both);
#endif
}

IsolatedUserFolders::~IsolatedUserFolders()
{
#ifdef _WIN32
    ClearTestKeys(TestRoot::Both);
#endif
    // The environment belongs to the whole process. If two of these objects overlap, the later one
    // has saved the earlier one's values, so it must go first, as nested scopes see to.
    for (const auto &[name, value] : saved_) {
        if (value)
            SetVariable(name.c_str(), *value);
        else
            RemoveVariable(name.c_str());
    }
}

Bytes ReadBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    // Stream buffer iterators pass on white space that formatted reading would skip, and binary
    // mode keeps Windows from changing line ends.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path &path, const Bytes &bytes)
{
    // An existing file is emptied first, so nothing of a longer old content remains after the new
    // bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const std::filesystem::path &path, std::string_view text)
{
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

std::string LinesOf(const std::vector<std::string> &texts)
{
    std::string lines;
    // The line end follows every text, the last included: "a" and "b" give "a\nb\n", and an empty
    // list gives an empty string.
    for (const std::string &text : texts)
        lines += text + "\n";
    return lines;
}

#ifdef _WIN32

namespace {

// One argument as the C run-time splits a command line: quoted, with backslashes doubled before a quote.
std::wstring Quoted(const std::wstring &word)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, the pending backslashes are doubled and one more escapes the quote: two
        // become five. Before another character they stand for themselves and are written as
        // counted.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

HANDLE CaptureFile(const std::filesystem::path &path)
{
    // Marks the handle as inheritable, which CreateProcessW needs besides its own inherit flag
    // before the child can use it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// A program's text streams end lines with CR LF on Windows; given back with plain line ends, so tests compare the
// same texts on both systems.
std::string ReadCapture(const std::filesystem::path &path)
{
    const Bytes bytes = ReadBytes(path);
    std::string text;
    // Drops a CR only when an LF follows: "a\r\nb\rc" becomes "a\nb\rc". The bounds check comes
    // first, so a CR as the last byte is kept and nothing is read past the end.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += static_cast<char>(bytes[i]);
    return text;
}

}  // namespace

ProcessResult RunProcess(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                         const std::filesystem::path &standardOutput)
{
    TempDir capture;
    const std::filesystem::path outPath = standardOutput.empty() ? capture / "out" : standardOutput;
    const std::filesystem::path errPath = capture / "err";
    ProcessResult result;
    {
        // The arguments are UTF-8, as std::filesystem::path::string gives them here; the wide command line carries
        // every character whatever the code page.
        std::wstring commandLine = Quoted(program.wstring());
        for (const std::string &word : arguments)
            commandLine += L" " + Quoted(std::filesystem::path(std::u8string(word.begin(), word.end())).wstring());

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = CaptureFile(outPath);
        startup.hStdError = CaptureFile(errPath);
        PROCESS_INFORMATION process{};
        // The command line goes in as a writable buffer because CreateProcessW may change it while
        // it works. The program is also named on its own, so no search along the path takes place.
        const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                            nullptr, &startup, &process);
        // Closed before the result is looked at, so a failed start leaves no handle behind. A
        // running child keeps its inherited copies.
        CloseHandle(startup.hStdOutput);
        CloseHandle(startup.hStdError);
        if (!started)
            throw std::runtime_error("cannot start " + program.string());
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        result.exitCode = static_cast<int>(exitCode);
    }
    // A file the caller named is not read back; out stays empty then.
    if (standardOutput.empty())
        result.out = ReadCapture(outPath);
    result.err = ReadCapture(errPath);
    return result;
}

std::optional<int> RunWithFileSizeLimit(std::uint64_t, const std::function<int()> &)
{
    // The body is not run at all; the empty result is how a test learns to skip its checks.
    return std::nullopt;
}

std::optional<ProcessResult> RunLimitedProcess(const std::filesystem::path &, const std::vector<std::string> &,
                                               const ProcessLimits &)
{
    return std::nullopt;
}

std::optional<int> RunWithMemoryLimit(std::uint64_t, const std::function<int()> &)
{
    return std::nullopt;
}

LoopDevice::LoopDevice(const std::filesystem::path &) : reason_("this system has no loop devices") {}

LoopDevice::~LoopDevice() = default;

#else

namespace {

std::string Slurp(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    // read gives 0 at the end and -1 on an error, and both end the loop. A descriptor of -1 from a
    // failed open therefore gives an empty text.
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    close(descriptor);
    return text;
}

// The program's path and its arguments, and the array of pointers to them that starting a program takes.
struct CommandWords {
    CommandWords(const std::filesystem::path &program, const std::vector<std::string> &arguments)
        : words{program.string()}
    {
        words.insert(words.end(), arguments.begin(), arguments.end());
        // Runs after the last insertion, since a vector that grows moves its strings and would
        // leave earlier pointers dangling.
        for (std::string &word : words)
            argv.push_back(word.data());
        // exec and posix_spawn find the end of the arguments by this null pointer.
        argv.push_back(nullptr);
    }
    // A copied argv would still point into the words of the object it came from.
    CommandWords(const CommandWords &) = delete;
    CommandWords &operator=(const CommandWords &) = delete;

    // Owns the characters argv points at, so it must not change once argv is filled, and the
    // object must live until the program has been started.
    std::vector<std::string> words;
    std::vector<char *> argv;
};

// Waits for the child and reads what it printed into the files; an empty outPath leaves the output unread.
ProcessResult Collect(pid_t child, const std::filesystem::path &outPath, const std::filesystem::path &errPath)
{
    int status = 0;
    waitpid(child, &status, 0);
    ProcessResult result;
    // 128 plus the signal number follows the shells: a child ended by signal 9 gives 137. A
    // program may also return such a number itself, so the two cannot be told apart here.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!outPath.empty())
        result.out = Slurp(open(outPath.c_str(), O_RDONLY));
    result.err = Slurp(open(errPath.c_str(), O_RDONLY));
    return result;
}

}  // namespace

namespace {

// The address sanitizer reserves terabytes of address space for its shadow memory, so a limit on it cannot work.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
// Clang answers through __has_feature, GCC through the macro tested above.
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs the body in a child process with a limit on one resource: the body's result, or 128 plus the signal that
// ended the child.
int RunLimited(int resource, rlim_t most, const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        // Soft and hard limit are the same, so a body without root's rights cannot raise it again.
        const rlimit limit{most, most};
        // Eight bits of an exit status arrive, so a body should return 0 to 255; 125 also reports
        // that the limit was not set. _exit skips the parent's exit handlers and its buffered
        // output, both copied by the fork and not to be run or written twice.
        _exit(setrlimit(resource, &limit) == 0 ? body() : 125);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::optional<int> RunWithFileSizeLimit(std::uint64_t maxBytes, const std::function<int()> &body)
{
    return RunLimited(RLIMIT_FSIZE, maxBytes, [&] {
        // By default this signal ends the process. Ignored, it leaves write to fail with EFBIG,
        // which the body can handle.
        signal(SIGXFSZ, SIG_IGN);
        return body();
    });
}

std::optional<int> RunWithMemoryLimit(std::uint64_t extraBytes, const std::function<int()> &body)
{
    if (kAddressSanitizer)
        return std::nullopt;
    // The first number in statm is the address space taken, in pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages))
        throw std::runtime_error("cannot read /proc/self/statm");
    // The size was read before the fork, and the child begins with the same address space. With
    // 1000 pages of 4096 bytes and 1048576 extra, the limit is 4096000 + 1048576 = 5144576 bytes.
    return RunLimited(RLIMIT_AS, pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + extraBytes, body);
}

ProcessResult RunProcess(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                         const std::filesystem::path &standardOutput)
{
    // Output goes to files rather than pipes, so a chatty child can never block on a full pipe.
    TempDir capture;
    const std::filesystem::path outPath = capture / "out", errPath = capture / "err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions are carried out in the child before the program starts, so this process
    // keeps its own output. The mode counts only when the file is created.
    posix_spawn_file_actions_addopen(&actions, 1, standardOutput.empty() ? outPath.c_str() : standardOutput.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    CommandWords command(program, arguments);
    pid_t child = 0;
    // posix_spawn returns the error number itself and does not report through a negative result,
    // so anything but 0 is a failure.
    const int spawnError = posix_spawn(&child, program.c_str(), &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        throw std::runtime_error("cannot start " + program.string());

    // With an empty path Collect leaves the output unread, as a file chosen by the caller may be a
    // device. The result is complete before capture removes the folder.
    return Collect(child, standardOutput.empty() ? outPath : std::filesystem::path(), errPath);
}

std::optional<ProcessResult> RunLimitedProcess(const std::filesystem::path &program,
                                               const std::vector<std::string> &arguments, const ProcessLimits &limits)
{
    TempDir capture;
    const std::filesystem::path outPath = capture / "out", errPath = capture / "err";
    // Building the words allocates memory, so it happens before the fork: in a process with
    // several threads, another one may hold the allocator's lock at that moment, and the child
    // would wait for ever.
    CommandWords command(program, arguments);
    // Without root there are no rights to drop, nor the right to change user, so the program then
    // runs as the present user.
    const bool dropRights = limits.unprivileged && geteuid() == 0;
    constexpr unsigned kNobody = 65534;

    // Between fork and exec only calls that are safe there.
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        // Opened while the child still has its full rights, because the capture folder admits its
        // owner alone. Close-on-exec keeps these two from the program, while the copies dup2 makes
        // at 1 and 2 stay open.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        if (limits.maxFileBytes) {
            const rlimit limit{*limits.maxFileBytes, *limits.maxFileBytes};
            sigset_t signals;
            sigemptyset(&signals);
            sigaddset(&signals, SIGXFSZ);
            // The limit covers the captured output too, as that goes to files. exec keeps ignored
            // and blocked signals as they are, so the default handling is restored and the signal
            // unblocked for the program to feel it.
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || signal(SIGXFSZ, SIG_DFL) == SIG_ERR ||
                sigprocmask(SIG_UNBLOCK, &signals, nullptr) != 0)
                _exit(126);
        }
        // Groups first, user last: once setuid has given up root, the other two calls would be
        // refused. Any failure stops the child before the program could run with too many rights.
        if (dropRights && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        execv(program.c_str(), command.argv.data());
        // Reached only when execv fails. The caller sees 127 for that and 126 for a failed
        // preparation, as ordinary exit codes.
        _exit(127);
    }
    return Collect(child, outPath, errPath);
}

LoopDevice::LoopDevice(const std::filesystem::path &backingFile)
{
#ifdef __linux__
    const int backing = open(backingFile.c_str(), O_RDWR | O_CLOEXEC);
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    // Tests running at the same time may be given the same free device; the one that loses tries the next.
    for (int attempt = 0; backing >= 0 && control >= 0 && attempt < 10 && path_.empty(); ++attempt) {
        // This names a free device without reserving it, so another process can attach to it
        // before LOOP_SET_FD below, which then fails.
        const int index = ioctl(control, LOOP_CTL_GET_FREE);
        if (index < 0)
            break;
        const std::string path = "/dev/loop" + std::to_string(index);
        const int device = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (device < 0)
            break;
        if (ioctl(device, LOOP_SET_FD, backing) == 0) {
            path_ = path;
            // Kept open for the destructor, which needs it to detach the file.
            device_ = device;
        } else {
            close(device);
        }
    }
    // An empty path_ means that nothing was attached, and reason_ then says why. A backing file
    // that could not be opened falls under the second text if the control device did open.
    if (path_.empty())
        reason_ = control < 0 ? "no loop device can be attached here (it needs root and /dev/loop-control)"
                              : "no free loop device could be attached here";
    if (control >= 0)
        close(control);
    // The driver holds its own reference to the backing file once attached, so this descriptor is
    // no longer needed.
    if (backing >= 0)
        close(backing);
#else
    (void)backingFile;
    reason_ = "this system has no loop devices";
#endif
}

LoopDevice::~LoopDevice()
{
#ifdef __linux__
    if (device_ >= 0) {
        // Detaching works through the open device, so it comes before the close.
        ioctl(device_, LOOP_CLR_FD, 0);
        close(device_);
    }
#endif
}

#endif

}  // namespace hoarvale::testing
