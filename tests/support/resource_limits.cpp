/*
 * Runs a function or a program in a forked child that first limits itself, so the test process
 * keeps its own limits. For a function, one helper forks, sets the limit, runs the body and turns
 * the way the child ended into a number. For a program, the child sends its output to files in a
 * temporary folder, sets the limit and gives up root's rights before exec; the parent then hands
 * those files to Collect. On Windows nothing is run and the results are empty.
 */
#include "support/resource_limits.h"

#ifdef __linux__
#include <cstring>

#include <sched.h>
#endif

#ifndef _WIN32
#include <csignal>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/temp_folder.h"
#endif

namespace hoarvale::testing {

#ifdef _WIN32

std::optional<int> RunWithFileSizeLimit(std::uint64_t, const std::function<int()> &)
{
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

#else

namespace {

// The address sanitizer reserves terabytes of address space for its shadow memory, so a limit on it cannot work.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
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
        const rlimit limit{most, most};
        // _exit skips the exit handlers and the buffered output copied from the parent, which
        // would otherwise run or appear twice. 125 tells that the limit could not be set.
        _exit(setrlimit(resource, &limit) == 0 ? body() : 125);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Only the low 8 bits of the body's result come back. A child ended by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::optional<int> RunWithFileSizeLimit(std::uint64_t maxBytes, const std::function<int()> &body)
{
    return RunLimited(RLIMIT_FSIZE, maxBytes, [&] {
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
    // With 1000 pages of 4096 bytes taken and 1048576 extra bytes, the limit is 5144576.
    return RunLimited(RLIMIT_AS, pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + extraBytes, body);
}

std::optional<ProcessResult> RunLimitedProcess(const std::filesystem::path &program,
                                               const std::vector<std::string> &arguments, const ProcessLimits &limits)
{
    TempDir capture;
    const std::filesystem::path outPath = capture / "out", errPath = capture / "err";
    // Built before the fork, so the child has nothing to allocate.
    CommandWords command(program, arguments);
    const bool dropRights = limits.unprivileged && geteuid() == 0;
    constexpr unsigned kNobody = 65534;

    // Between fork and exec only calls that are safe there.
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        // Opened before the rights are dropped, so the user nobody needs none in the capture
        // folder. These descriptors close at exec; their copies on 1 and 2 stay open.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        if (limits.maxFileBytes) {
            const rlimit limit{*limits.maxFileBytes, *limits.maxFileBytes};
            // An ignored or blocked signal stays so across exec, so both are undone for the
            // program to meet the default.
            sigset_t signals;
            sigemptyset(&signals);
            sigaddset(&signals, SIGXFSZ);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || signal(SIGXFSZ, SIG_DFL) == SIG_ERR ||
                sigprocmask(SIG_UNBLOCK, &signals, nullptr) != 0)
                _exit(126);
        }
        // The user changes last: after setuid the process may no longer change its groups.
        if (dropRights && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        execv(program.c_str(), command.argv.data());
        _exit(127);
    }
    return Collect(child, outPath, errPath);
}

#endif

}  // namespace hoarvale::testing
