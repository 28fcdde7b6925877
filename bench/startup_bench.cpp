// How long the window takes from process start to its first painted frame, with the 294 summer samples in the
// source folder, next to a bare Qt window of the same size started the same way. Each sample is a fresh process of
// this program (a child mode shows one window, paints it once and exits), so both include Qt's own start-up; the
// median of several runs and the ratio are printed.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/main_window.h"
#include "platform/base/beep.h"
#include "platform/gui/application.h"
#include "support/isolated_user_folders.h"

namespace {

namespace fs = std::filesystem;

int ShowOnce(bool window, int argc, char *argv[])
{
    QApplication qt(argc, argv);
    hoarvale::platform::SetBeepHandler([] {});
    if (!window) {
        QWidget bare;
        bare.resize(663, 560);
        bare.show();
        bare.repaint();
        return 0;
    }
    hoarvale::app::TForm1 form(nullptr);
    form.show();
    form.repaint();
    return 0;
}

double SecondsToRun(const std::string &command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        std::cerr << "startup_bench: failed: " << command << "\n";
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && (std::string(argv[1]) == "window" || std::string(argv[1]) == "bare"))
        return ShowOnce(std::string(argv[1]) == "window", argc, argv);

    const fs::path self = fs::canonical("/proc/self/exe");
    // Settings, work files and the Wine prefix in folders of this run only, as in the tests; every child inherits
    // them. The machine-wide settings name the sample install as the simulator's.
    const hoarvale::testing::IsolatedUserFolders folders;
    const fs::path folder = folders.root();
    const fs::path textures = folder / "cfs" / "Texture";
    fs::create_directories(textures);
    fs::create_directories(folders.ConfigDir() / "hoarvale");
    const std::string makeSamples = (self.parent_path() / "make_samples").string() + " " +
                                    (self.parent_path() / "Kestrune.txt").string() + " " + textures.string() +
                                    " >/dev/null";
    if (std::system(makeSamples.c_str()) != 0) {
        std::cerr << "startup_bench: could not make the samples\n";
        return 1;
    }
    {
        std::FILE *hive = std::fopen((folders.ConfigDir() / "hoarvale" / "machine.reg").c_str(), "w");
        std::fprintf(hive,
                     "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft Games\\Combat Flight "
                     "Simulator\\1.00]\n\"path\"=\"%s\"\n",
                     (folder / "cfs").c_str());
        std::fclose(hive);
    }
    const std::string environment = "QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ";
    constexpr int kRuns = 15;
    std::vector<double> window;
    std::vector<double> bare;
    for (int i = 0; i < kRuns; ++i) {
        bare.push_back(SecondsToRun(environment + self.string() + " bare"));
        window.push_back(SecondsToRun(environment + self.string() + " window"));
    }

    const double windowSeconds = Median(window);
    const double bareSeconds = Median(bare);
    std::cout << "start-up to the first painted window, median of " << kRuns << " runs:\n"
              << "  Kestrune window, 294 samples listed: " << windowSeconds * 1000 << " ms\n"
              << "  bare Qt window:                      " << bareSeconds * 1000 << " ms\n"
              << "  ratio: " << windowSeconds / bareSeconds << " (goal: at most 1.5)\n";
    return 0;
}
