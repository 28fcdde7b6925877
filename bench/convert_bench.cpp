// How much a season conversion costs next to the cheapest thing that produces the same number of bytes: reading the
// whole file and writing it whole into a new file. Both run in one process on the same file, each round writing a
// file of its own, and the ratios are printed at the end.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_texture.h"
#include "texture_file/texture_file.h"
#include "time_reporter.h"

namespace {

namespace fs = std::filesystem;
using hoarvale::season::Season;

struct Files {
    fs::path folder;
    fs::path source;
    fs::path target;
};

// The folder and source texture are made on the first call and shared by every later one. When a
// filter leaves out all benchmarks, main's clean-up is that first call.
const Files &BenchFiles()
{
    static const Files files = [] {
        // mkdtemp replaces the X's in place, so the string must be writable and the paths below
        // are built only after it.
        std::string pattern = (fs::temp_directory_path() / "hoarvale-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        Files made{pattern, fs::path(pattern) / "010203s1.bmp", fs::path(pattern) / "out.bmp"};
        const std::vector<std::uint8_t> bytes = hoarvale::bench::BenchTexture();
        std::FILE *out = std::fopen(made.source.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return made;
    }();
    return files;
}

// Every round of both sides writes a new file: the one the round before wrote goes outside the timing. Writing over
// it instead would time the file system starting to write back the file truncated or renamed over, which a
// filesystem such as ext4 does at once for either, rather than the copying itself.
void RemoveTarget(benchmark::State &state, const fs::path &target)
{
    state.PauseTiming();
    std::error_code ignored;
    fs::remove(target, ignored);
    state.ResumeTiming();
}

void PlainCopy(benchmark::State &state)
{
    const Files &files = BenchFiles();
    std::vector<char> buffer;
    std::error_code ignored;
    fs::remove(files.target, ignored);
    for (auto _ : state) {
        std::FILE *in = std::fopen(files.source.c_str(), "rb");
        std::fseek(in, 0, SEEK_END);
        buffer.resize(static_cast<std::size_t>(std::ftell(in)));
        std::fseek(in, 0, SEEK_SET);
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), in);
        std::fclose(in);
        std::FILE *out = std::fopen(files.target.c_str(), "wb");
        std::fwrite(buffer.data(), 1, count, out);
        std::fclose(out);
        RemoveTarget(state, files.target);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(files.source)));
}

void Convert(benchmark::State &state, hoarvale::season::Season season, int number)
{
    const Files &files = BenchFiles();
    hoarvale::season::SnowGenerator snow;
    std::error_code ignored;
    fs::remove(files.target, ignored);
    for (auto _ : state) {
        if (!hoarvale::texture_file::RewriteTexture(files.source, files.target, season, number, snow).Ok())
            state.SkipWithError("conversion failed");
        RemoveTarget(state, files.target);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(files.source)));
}

// These names are the keys main passes to Ratio; renaming one only here makes its line vanish
// without an error.
BENCHMARK(PlainCopy)->Name("copy");
BENCHMARK_CAPTURE(Convert, winter, hoarvale::season::Season::Winter, 70)->Name("winter");
BENCHMARK_CAPTURE(Convert, fall, hoarvale::season::Season::Fall, 12)->Name("fall");

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    hoarvale::bench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A conversion of 3 ms against a copy of 2 ms prints 1.50.
    for (const char *season : {"winter", "fall"})
        if (const std::optional<double> ratio = reporter.Ratio(season, "copy"))
            std::printf("%s conversion / plain copy: %.2f (goal: at most 1.50)\n", season, *ratio);
    // With an error code, remove_all reports a failed deletion without throwing, so the run still
    // ends normally.
    std::error_code ignored;
    fs::remove_all(BenchFiles().folder, ignored);
    benchmark::Shutdown();
    return 0;
}
