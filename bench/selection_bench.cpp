// What a user waits for after clicking a texture: the selection through the real window (source preview loaded, both
// seasons converted into their work files and loaded back, the three previews painted), next to the command line's
// conversion of the same 256x256 texture to both seasons in the same process. The ratio is printed at the end.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "bitmap8.h"
#include "platform/base/beep.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/image.h"
#include "support/isolated_user_folders.h"
#include "window_selection.h"

namespace {

namespace fs = std::filesystem;

fs::path folder;

// Two files of the same texture, so that alternating between them makes every selection a new one.
void MakeTextures(const fs::path &textures)
{
    hoarvale::tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 256;
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        bitmap.palette[i] = {static_cast<std::uint8_t>(v / 2), v, static_cast<std::uint8_t>(255 - v), 0};
    }
    bitmap.pixels.resize(256 * 256);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
        bitmap.pixels[i] = static_cast<std::uint8_t>(i * 31 / 7);
    const auto bytes = hoarvale::tools::EncodeBitmap8(bitmap);
    fs::create_directories(textures);
    for (const char *name : {"010101s1.bmp", "010102s1.bmp"}) {
        std::FILE *out = std::fopen((textures / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

void Selection(benchmark::State &state)
{
    hoarvale::bench::TimeSelections(state, (folder / "textures" / "010101s1.bmp").string(),
                                    (folder / "textures" / "010102s1.bmp").string());
}

void CommandLine(benchmark::State &state)
{
    hoarvale::bench::TimeConversions(state, (folder / "textures" / "010101s1.bmp").string(), folder);
}

BENCHMARK(Selection)->Name("selection")->Unit(benchmark::kMillisecond);
BENCHMARK(CommandLine)->Name("command line, both seasons")->Unit(benchmark::kMillisecond);

// Prints the usual table and keeps the time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                (run.run_name.function_name == "selection" ? selection_ : commandLine_) = run.GetAdjustedRealTime();
        }
    }

    void PrintRatio() const
    {
        if (selection_ > 0 && commandLine_ > 0)
            std::printf("selection / command-line conversion of both seasons: %.2f (goal: at most 1.3)\n",
                        selection_ / commandLine_);
    }

private:
    double selection_ = 0;
    double commandLine_ = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    // Settings, work files, the Wine prefix and the textures in folders of this run only, as in the tests; the
    // user's own stay untouched.
    const hoarvale::testing::IsolatedUserFolders folders;
    folder = folders.root();
    MakeTextures(folder / "textures");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    hoarvale::platform::SetBeepHandler([] {});

    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
