#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace hoarvale::testing {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hoarvale-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Tests may take write rights away from folders; give them back so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

IsolatedUserFolders::IsolatedUserFolders()
{
    const std::pair<const char *, std::filesystem::path> folders[] = {
        {"XDG_CONFIG_HOME", ConfigHome()},
        {"XDG_CONFIG_DIRS", ConfigDir()},
        {"XDG_RUNTIME_DIR", RuntimeDir()},
        {"XDG_CACHE_HOME", CacheHome()},
        {"HOME", Home()},
        {"WINEPREFIX", WinePrefix()},
    };
    for (const auto &[name, folder] : folders) {
        const char *old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        std::filesystem::create_directories(folder);
        setenv(name, folder.c_str(), 1);
    }
    // A real runtime folder is the user's own and private.
    std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
}

IsolatedUserFolders::~IsolatedUserFolders()
{
    for (const auto &[name, value] : saved_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

Bytes ReadBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path &path, const Bytes &bytes)
{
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
    for (const std::string &text : texts)
        lines += text + "\n";
    return lines;
}

namespace {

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

int RunWithFileSizeLimit(std::uint64_t maxBytes, const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        const rlimit limit{maxBytes, maxBytes};
        signal(SIGXFSZ, SIG_IGN);
        _exit(setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : 125);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawnError = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        throw std::runtime_error("cannot start " + program.string());

    int status = 0;
    waitpid(child, &status, 0);
    ProcessResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (standardOutput.empty())
        result.out = Slurp(open(outPath.c_str(), O_RDONLY));
    result.err = Slurp(open(errPath.c_str(), O_RDONLY));
    return result;
}

}  // namespace hoarvale::testing
