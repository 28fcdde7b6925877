// A preview's decoding of a 256x256 8-bit texture: the platform's decoder with the image built from its result, beside
// Qt's own decoding of the same bytes. The ratio is printed at the end.

#include <QImage>
#include <cstdio>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_texture.h"
#include "platform/gui/image.h"
#include "time_reporter.h"

namespace {

const std::vector<std::uint8_t> kTexture = hoarvale::bench::BenchTexture();

void Platform(benchmark::State &state)
{
    for (auto _ : state) {
        QImage image = hoarvale::platform::DecodeBitmap(kTexture);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void Qt(benchmark::State &state)
{
    for (auto _ : state) {
        QImage image = QImage::fromData(kTexture.data(), static_cast<int>(kTexture.size()), "BMP");
        if (image.isNull())
            state.SkipWithError("Qt refused the texture");
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(Platform)->Name("platform decoder")->Unit(benchmark::kMicrosecond);
BENCHMARK(Qt)->Name("QImage::fromData")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    hoarvale::bench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const std::optional<double> ratio = reporter.Ratio("platform decoder", "QImage::fromData"))
        std::printf("platform decoder / QImage::fromData: %.2f\n", *ratio);
    benchmark::Shutdown();
    return 0;
}
