// How the time to read a settings hive grows with its size: an exported branch of 10,000 keys beside one of 40,000,
// parsed in one run. Reading is linear when the ratio stays near 4.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/hive_format.h"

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

}  // namespace

int main()
{
    const std::string small = ExportedBranch(10'000);
    const std::string large = ExportedBranch(40'000);
    const double smallTime = ParseMilliseconds(small);
    const double largeTime = ParseMilliseconds(large);
    std::printf("10,000 keys (%zu KiB): %.1f ms\n", small.size() / 1024, smallTime);
    std::printf("40,000 keys (%zu KiB): %.1f ms\n", large.size() / 1024, largeTime);
    std::printf("40,000 / 10,000 keys: %.2f (linear: about 4; quadratic: about 16)\n", largeTime / smallTime);
    return 0;
}
