// Large textures in the window beside the command line, in one run: one selection of a 4096x4096 texture (source
// preview, both seasons into their work files and previews, the three previews painted) beside `hoarvale convert` of
// the same texture to both seasons; the window's batch of 32 such textures beside `hoarvale batch` of the same list;
// and the peak memory of a selection, measured in a process of its own. The ratios and the peak are printed at the
// end, with their goals.
//   large_texture_bench [BENCHMARK OPTIONS]
//   large_texture_bench --peak TEXTURE     (what the bench runs to measure the peak; prints two numbers)

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "bitmap8.h"
#include "cli/command_line.h"
#include "platform/base/beep.h"
#include "platform/gui/application.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/image.h"
#include "settings/backups_folder.h"
#include "support/isolated_user_folders.h"
#include "time_reporter.h"
#include "window_selection.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 4096;
constexpr int kBatchTextures = 32;

fs::path folder;
std::string program;

// A 4096x4096 texture with a full colour table and every index in use, under each name.
void MakeTextures(const fs::path &textures, const std::vector<std::string> &names)
{
    hoarvale::tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = kSide;
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        bitmap.palette[i] = {static_cast<std::uint8_t>(v / 2), v, static_cast<std::uint8_t>(255 - v), 0};
    }
    bitmap.pixels.resize(static_cast<std::size_t>(kSide) * kSide);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
        bitmap.pixels[i] = static_cast<std::uint8_t>(i * 31 / 7);
    const auto bytes = hoarvale::tools::EncodeBitmap8(bitmap);
    fs::create_directories(textures);
    for (const std::string &name : names) {
        std::ofstream out(textures / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

std::vector<std::string> BatchNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kBatchTextures; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "01%02d01s1.bmp", i + 1);
        names.emplace_back(name);
    }
    return names;
}

fs::path Textures()
{
    return folder / "textures";
}
fs::path List()
{
    return folder / "list.txt";
}

void Selection(benchmark::State &state)
{
    hoarvale::bench::TimeSelections(state, (Textures() / "010101s1.bmp").string(),
                                    (Textures() / "010201s1.bmp").string());
}

void CommandLineConversion(benchmark::State &state)
{
    hoarvale::bench::TimeConversions(state, (Textures() / "010101s1.bmp").string(), folder);
}

// Each run writes into an empty folder, as a first batch does; emptying it and the kept runs is not timed.
void EmptyOutput(const fs::path &out)
{
    fs::remove_all(out);
    fs::create_directories(out);
    fs::remove_all(hoarvale::settings::BackupsFolder());
}

void WindowBatch(benchmark::State &state)
{
    const fs::path out = folder / "window-out";
    EmptyOutput(out);
    hoarvale::app::TForm1 window(nullptr);
    window.show();
    window.ListFilePath = List().string();
    window.DirectoryListBox1->SetDirectory(Textures().string());
    window.DirectoryListBox2->SetDirectory(out.string());
    for (auto _ : state) {
        window.Button3->click();
        state.PauseTiming();
        EmptyOutput(out);
        state.ResumeTiming();
    }
}

void CommandLineBatch(benchmark::State &state)
{
    const fs::path out = folder / "cli-out";
    const std::string outText = out.string();
    const std::string textures = Textures().string();
    const std::string list = List().string();
    EmptyOutput(out);
    hoarvale::season::SnowGenerator snow;
    std::ostringstream printed;
    std::ostringstream err;
    for (auto _ : state) {
        const std::vector<std::string_view> words{"batch",      "winter", "--out",  outText,
                                                  "--textures", textures, "--list", list};
        if (hoarvale::cli::RunCommandLine(words, printed, err, snow) != 0)
            state.SkipWithError("the batch failed");
        state.PauseTiming();
        EmptyOutput(out);
        state.ResumeTiming();
    }
}

BENCHMARK(Selection)->Name("selection 4096x4096")->Unit(benchmark::kMillisecond);
BENCHMARK(CommandLineConversion)->Name("command line 4096x4096, both seasons")->Unit(benchmark::kMillisecond);
BENCHMARK(WindowBatch)->Name("window batch of 32")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CommandLineBatch)->Name("command line batch of 32")->Unit(benchmark::kMillisecond)->Iterations(3);

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak resident size after the window is shown, and after it selected the texture: what a player's process
// takes at most, and what the selection added to it.
int MeasurePeak(const char *texture, char *argv0)
{
    int qtArgc = 1;
    char *qtArgv[] = {argv0, nullptr};
    QApplication qt(qtArgc, qtArgv);
    hoarvale::app::TForm1 window(nullptr);
    window.show();
    window.Image1->Repaint();
    const long shown = PeakKiB();
    window.FileListBox1->SetFileName(texture);
    for (hoarvale::platform::TImage *preview : {window.Image1, window.Image2, window.Image3})
        preview->Repaint();
    std::printf("%ld %ld\n", shown, PeakKiB());
    return window.SourceFile.empty() ? 1 : 0;
}

void PrintPeak()
{
    // The window moved the working directory into an output folder that is gone by now.
    fs::current_path(folder);
    const fs::path printed = folder / "peak.txt";
    const std::string command =
        "'" + program + "' --peak '" + (Textures() / "010101s1.bmp").string() + "' > '" + printed.string() + "'";
    long shown = 0;
    long peak = 0;
    if (std::system(command.c_str()) != 0 || !(std::ifstream(printed) >> shown >> peak)) {
        std::puts("peak memory of a selection: not measured");
        return;
    }
    std::printf("peak memory of a selection of a 4096x4096 texture: %.1f MiB, %.1f MiB above the shown window "
                "(goal: at most 80 MiB)\n",
                static_cast<double>(peak) / 1024, static_cast<double>(peak - shown) / 1024);
}

}  // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    hoarvale::platform::SetBeepHandler([] {});
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return MeasurePeak(argv[2], argv[0]);
    program = fs::absolute(argv[0]).string();
    // Settings, work files, kept runs and the textures in folders of this run only, as in the tests; the user's own
    // stay untouched.
    const hoarvale::testing::IsolatedUserFolders folders;
    folder = folders.root();
    const std::vector<std::string> names = BatchNames();
    MakeTextures(Textures(), names);
    std::ofstream(List()) << [&] {
        std::string text;
        for (const std::string &name : names)
            text += name + "\n";
        return text;
    }();

    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    hoarvale::platform::Application->OnException = [](const std::exception &error) {
        std::fprintf(stderr, "large_texture_bench: %s\n", error.what());
    };
    benchmark::Initialize(&argc, argv);
    hoarvale::bench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto ratio = reporter.Ratio("selection 4096x4096", "command line 4096x4096, both seasons"))
        std::printf("selection / command-line conversion of both seasons, 4096x4096: %.2f (goal: at most 1.3)\n",
                    *ratio);
    if (const auto ratio = reporter.Ratio("window batch of 32", "command line batch of 32"))
        std::printf("window batch / command-line batch of 32 4096x4096 textures: %.2f (goal: at most 1.5)\n", *ratio);
    PrintPeak();
    benchmark::Shutdown();
    return 0;
}
