/*
 * Starts a program without a shell, waits for it to end and returns its exit code with the text it
 * wrote. Both versions of RunProcess send the child's output to files in a TempDir and read them
 * back once the child has ended, before that folder goes. On Windows the words are joined into one
 * quoted command line; elsewhere CommandWords turns them into an argv array for posix_spawn, and
 * Collect waits and reads. Where the caller names an output file, that file is not read back and
 * out stays empty.
 */
#include "support/processes.h"

#include <stdexcept>

#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>

#include "support/test_files.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"

// POSIX leaves this declaration to the program. RunProcess hands it on, so the child sees the
// variables as they are at that moment.
extern char **environ;
#endif

namespace hoarvale::testing {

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
        // Backslashes matter to the splitter just before a quote, so they are counted first and
        // written once the next character is known: one before a quote becomes three (the pair for
        // itself, one for the quote), one before a letter stays one.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

HANDLE CaptureFile(const std::filesystem::path &path)
{
    // The TRUE makes the handle inheritable; without it the child could not write through the
    // handle it is given.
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
        // CreateProcessW may write into the command line, hence the mutable buffer. The TRUE lets
        // the child inherit the capture handles.
        const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                            nullptr, &startup, &process);
        // The child has its own copies by now. Ours are closed before the throw below, so a failed
        // start leaks none, and before the capture folder is removed, which open handles would
        // hinder.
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
    if (standardOutput.empty())
        result.out = ReadCapture(outPath);
    result.err = ReadCapture(errPath);
    return result;
}

#else

namespace {

// Takes over the descriptor and closes it. A -1 from a failed open makes the first read fail,
// which gives an empty text.
std::string Slurp(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    close(descriptor);
    return text;
}

}  // namespace

CommandWords::CommandWords(const std::filesystem::path &program, const std::vector<std::string> &arguments)
    : words{program.string()}
{
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Pointers are taken only once the words are complete: a growing vector moves its strings, and
    // the pointers would be left dangling.
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
}

ProcessResult Collect(pid_t child, const std::filesystem::path &outPath, const std::filesystem::path &errPath)
{
    int status = 0;
    waitpid(child, &status, 0);
    ProcessResult result;
    // A child ended by a signal has no exit code, so one is made as shells do it: signal 9 gives
    // 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!outPath.empty())
        result.out = Slurp(open(outPath.c_str(), O_RDONLY));
    result.err = Slurp(open(errPath.c_str(), O_RDONLY));
    return result;
}

ProcessResult RunProcess(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                         const std::filesystem::path &standardOutput)
{
    // Output goes to files rather than pipes, so a chatty child can never block on a full pipe.
    TempDir capture;
    const std::filesystem::path outPath = capture / "out", errPath = capture / "err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, standardOutput.empty() ? outPath.c_str() : standardOutput.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    CommandWords command(program, arguments);
    pid_t child = 0;
    const int spawnError = posix_spawn(&child, program.c_str(), &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        throw std::runtime_error("cannot start " + program.string());

    // The empty path tells Collect not to read back a file the caller chose, which may be a
    // device.
    return Collect(child, standardOutput.empty() ? outPath : std::filesystem::path(), errPath);
}

#endif

}  // namespace hoarvale::testing
