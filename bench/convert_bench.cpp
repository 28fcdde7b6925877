// How much a season conversion costs next to the cheapest thing that produces the same number of bytes: reading the
// whole file and writing it whole. Both run in one process on the same file, and the ratios are printed at the end.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bitmap8.h"
#include "texture_file/texture_file.h"

namespace {

namespace fs = std::filesystem;
using hoarvale::season::PaletteEntry;
using hoarvale::season::Season;

struct Files {
    fs::path folder;
    fs::path source;
    fs::path target;
};

const Files &BenchFiles()
{
    static const Files files = [] {
        std::string pattern = (fs::temp_directory_path() / "hoarvale-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        Files made{pattern, fs::path(pattern) / "010203s1.bmp", fs::path(pattern) / "out.bmp"};
        hoarvale::tools::Bitmap8 bitmap;
        bitmap.width = bitmap.height = 256;
        for (std::size_t i = 0; i < bitmap.palette.size(); ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            bitmap.palette[i] = hoarvale::season::PaletteEntry{static_cast<std::uint8_t>(v / 2), v,
                                                               static_cast<std::uint8_t>(255 - v), 0};
        }
        bitmap.pixels.resize(256 * 256);
        for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
            bitmap.pixels[i] = static_cast<std::uint8_t>(i * 31 / 7);
        const auto bytes = hoarvale::tools::EncodeBitmap8(bitmap);
        std::FILE *out = std::fopen(made.source.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return made;
    }();
    return files;
}

void PlainCopy(benchmark::State &state)
{
    const Files &files = BenchFiles();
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
    hoarvale::season::SnowGenerator snow;
    for (auto _ : state) {
        if (!hoarvale::texture_file::RewriteTexture(files.source, files.target, season, number, snow).Ok())
            state.SkipWithError("conversion failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(files.source)));
}

BENCHMARK(PlainCopy)->Name("copy");
BENCHMARK_CAPTURE(Convert, winter, hoarvale::season::Season::Winter, 70)->Name("winter");
BENCHMARK_CAPTURE(Convert, fall, hoarvale::season::Season::Fall, 12)->Name("fall");

// Keeps the time per iteration of each run so the ratios can be printed after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the run; without, the single measurement does.
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                singles_[name] = run.GetAdjustedRealTime();
        }
    }

    void PrintRatios() const
    {
        std::map<std::string, double> times = singles_;
        for (const auto &[name, median] : medians_)
            times[name] = median;
        const auto copy = times.find("copy");
        if (copy == times.end() || copy->second <= 0)
            return;
        for (const char *season : {"winter", "fall"}) {
            const auto it = times.find(season);
            if (it != times.end())
                std::printf("%s conversion / plain copy: %.2f (goal: at most 1.50)\n", season,
                            it->second / copy->second);
        }
    }

private:
    std::map<std::string, double> singles_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    std::error_code ignored;
    fs::remove_all(BenchFiles().folder, ignored);
    benchmark::Shutdown();
    return 0;
}
