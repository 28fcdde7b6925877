// How the time and memory to read a settings hive grow with its size: an exported branch of 10,000 keys beside one
// of 40,000, and a key 100 levels deep listed 10,000 times beside 40,000 times, parsed in one run. Reading is linear
// when the ratios stay near 4. Then hives as large as a settings file may be (16 MiB), each parsed in a process of
// its own so that its peak memory can be told apart: one key as deep as the file allows, which the registry's limit
// on levels refuses; as many short keys as fit; keys at the deepest level allowed, each on a branch of its own; and
// one key with as many values as fit. Their memory is the growth of the peak resident size during the parse, as a
// multiple of the file's size. Linux only, as it reads the process's own figures in /proc.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/hive_format.h"
#include "platform/registry/registry_types.h"

namespace {

constexpr std::size_t kFileCap = 16 * 1024 * 1024;

// A branch as a registry editor exports it: each key with a few values of the usual forms.
std::string ExportedBranch(int keys)
{
    std::string text = "REGEDIT4\n";
    for (int i = 0; i < keys; ++i) {
        const std::string n = std::to_string(i);
        text += "\n[HKEY_CURRENT_USER\\Software\\Brannick\\Branch\\Key" + n + "]\n\"Name\"=\"Value " + n +
                "\"\n\"Count\"=dword:" + std::string(8 - std::min<std::size_t>(8, n.size()), '0') + n +
                "\n\"Data\"=hex:01,02,03\n";
    }
    return text;
}

// Keys 100 levels deep, each under a branch of its own, with a value. Their names are as long as a settings key's
// usually are: a file of one-letter names on branches of their own takes more than a hive may to hold.
std::string DeepKeys(int keys)
{
    std::string text = "REGEDIT4\n";
    for (int i = 0; i < keys; ++i) {
        text += "\n[HKEY_CURRENT_USER\\B" + std::to_string(i);
        for (int level = 1; level < 100; ++level)
            text += "\\Level" + std::to_string(level);
        text += "]\n\"Name\"=\"Value\"\n";
    }
    return text;
}

// The lines the generator gives, from the header on, for as long as they fit in a file of the largest size.
template <typename NextLine>
std::string FilledFile(NextLine next)
{
    std::string text = "REGEDIT4\n";
    for (std::size_t i = 0;; ++i) {
        const std::string line = next(i);
        if (text.size() + line.size() > kFileCap)
            return text;
        text += line;
    }
}

// One key as deep as the file allows.
std::string DeepestKey()
{
    const std::string tail = "]\n\"v\"=\"x\"\n";
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER";
    while (text.size() + 2 + tail.size() <= kFileCap)
        text += "\\a";
    return text + tail;
}

std::string ManyKeys()
{
    return FilledFile([](std::size_t i) { return "[HKEY_CURRENT_USER\\K" + std::to_string(i) + "]\n"; });
}

// Each key as deep as the registry allows, one name long at each level, on a branch of its own from the top, so
// that every level is a name of its own.
std::string DeepBranches()
{
    std::string levels;
    for (std::size_t level = 1; level < hoarvale::platform::kMaxKeyLevels; ++level)
        levels += "\\a";
    return FilledFile([&](std::size_t i) { return "[H" + std::to_string(i) + levels + "]\n"; });
}

std::string ManyValues()
{
    std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n";
    for (std::size_t i = 0;; ++i) {
        const std::string line = "\"" + std::to_string(i) + "\"=\"\"\n";
        if (text.size() + line.size() > kFileCap)
            return text;
        text += line;
    }
}

// The best of several parses, in milliseconds.
double ParseMilliseconds(const std::string &text)
{
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const auto parsed = hoarvale::platform::ParseHive(text);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (!parsed.hive)
            std::abort();
        best = run == 0 ? took.count() : std::min(best, took.count());
    }
    return best;
}

// Times the parse of a hive of each size and prints the times and their ratio.
void Compare(const char *what, int small, int large, std::string (*hive)(int))
{
    const std::string smallText = hive(small), largeText = hive(large);
    const double smallTime = ParseMilliseconds(smallText);
    const double largeTime = ParseMilliseconds(largeText);
    std::printf("%d %s (%zu KiB): %.1f ms\n", small, what, smallText.size() / 1024, smallTime);
    std::printf("%d %s (%zu KiB): %.1f ms\n", large, what, largeText.size() / 1024, largeTime);
    std::printf("%d / %d %s: %.2f (linear: about %d; quadratic: about %d)\n", large, small, what, largeTime / smallTime,
                large / small, (large / small) * (large / small));
}

// A line of /proc/self/status in KiB: VmRSS for the resident size now, VmHWM for its peak.
long StatusKilobytes(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::atol(line.c_str() + field.size() + 1);
    std::abort();
}

struct Row {
    const char *what;
    std::string (*hive)();
};

constexpr Row kRows[] = {
    {"one key as deep as the file allows", DeepestKey},
    {"short keys", ManyKeys},
    {"keys at the deepest level, each on a branch of its own", DeepBranches},
    {"values of one key", ManyValues},
};

// Parses the row's hive once and prints its time, its outcome and the growth of the peak resident size. Run in a
// process of its own, so no memory another row left behind is used again.
void Measure(const Row &row)
{
    const std::string text = row.hive();
    // Writing 5 starts the peak resident size again from the present one.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const auto parsed = hoarvale::platform::ParseHive(text);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const long grown = StatusKilobytes("VmHWM") - before;
    const std::string outcome = parsed.hive ? std::to_string(parsed.hive->Keys().size()) + " keys"
                                            : "refused at line " + std::to_string(parsed.failedLine);
    std::printf("%s (%zu KiB): %.0f ms, %s, peak memory +%ld KiB = %.1f times the file\n", row.what, text.size() / 1024,
                took.count(), outcome.c_str(), grown,
                static_cast<double>(grown) * 1024 / static_cast<double>(text.size()));
}

// Runs this program again for the row.
void MeasureApart(std::size_t row)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        std::abort();
    if (child == 0) {
        const std::string number = std::to_string(row);
        execl("/proc/self/exe", "hive_parse_bench", "--row", number.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("%s: the measuring process failed\n", kRows[row].what);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--row") {
        Measure(kRows[std::strtoul(argv[2], nullptr, 10) % std::size(kRows)]);
        return 0;
    }
    Compare("keys", 10'000, 40'000, ExportedBranch);
    Compare("deep keys", 10'000, 40'000, DeepKeys);
    for (std::size_t row = 0; row < std::size(kRows); ++row)
        MeasureApart(row);
    return 0;
}
