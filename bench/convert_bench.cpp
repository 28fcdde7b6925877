// How much a season conversion costs next to the cheapest thing that produces the same number of bytes: reading the
// whole file and writing it whole. Both run in one process on the same file, and the ratios are printed at the end.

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

// Opening and closing both files is timed along with the read and write, and each pass overwrites
// the same target.
void PlainCopy(benchmark::State &state)
{
    const Files &files = BenchFiles();
    // Kept outside the loop, so after the first pass resizing to the same length allocates
    // nothing.
    std::vector<char> buffer;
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
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(files.source)));
}

void Convert(benchmark::State &state, hoarvale::season::Season season, int number)
{
    const Files &files = BenchFiles();
    // One generator serves all iterations, so constructing it is not timed and its state carries
    // over between them.
    hoarvale::season::SnowGenerator snow;
    for (auto _ : state) {
        // A failed run is marked as an error, which the reporter leaves out, so main prints no
        // ratio for that season.
        if (!hoarvale::texture_file::RewriteTexture(files.source, files.target, season, number, snow).Ok())
            state.SkipWithError("conversion failed");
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
