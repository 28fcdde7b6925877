// How the time to read a settings hive grows with its size: an exported branch of 10,000 keys beside one of 40,000,
// and a key 40,000 levels deep beside one 160,000 levels deep, parsed in one run. Reading is linear when the ratios
// stay near 4. The deep keys start at 40,000 levels because a smaller index fits in the processor's cache, which
// makes the step to the next size look steeper than it is.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry/hive_format.h"

namespace {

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

// One key that many levels deep, with a value, as a hand-made or hostile file may hold it.
std::string DeepKey(int levels)
{
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER";
    for (int i = 0; i < levels; ++i)
        text += "\\Key";
    return text + "]\n\"Name\"=\"Value\"\n";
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

}  // namespace

int main()
{
    Compare("keys", 10'000, 40'000, ExportedBranch);
    Compare("levels", 40'000, 160'000, DeepKey);
    return 0;
}
