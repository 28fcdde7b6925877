// How long the window takes from process start to its first painted frame, with the 294 summer samples in the
// source folder, next to a bare Qt window of the same size started the same way. Each sample is a fresh process of
// this program (a child mode shows one window, paints it once and exits), so both include Qt's own start-up; the
// median of several runs and the ratio are printed. Two more rows find the simulator through settings files as
// large as they may be: a Wine prefix's system.reg of 16 MiB, and a machine.reg of 16 MiB, each beside the usual
// start.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/main_window.h"
#include "platform/base/beep.h"
#include "platform/gui/application.h"
#include "support/isolated_user_folders.h"
#include "support/test_files.h"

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

constexpr std::size_t kLargeFile = 16 * 1024 * 1024;

// Lines from the generator for as long as they fit in a file of kLargeFile bytes with the head and the tail; the
// tail goes halfway, so a look-up finds it neither first nor last.
template <typename NextLine>
std::string LargeFile(const std::string &head, const std::string &middle, NextLine next)
{
    std::string first = head, second;
    for (std::size_t i = 0;; ++i) {
        const std::string line = next(i);
        if (first.size() + second.size() + line.size() + middle.size() > kLargeFile)
            return first + middle + second;
        (i % 2 == 0 ? first : second) += line;
    }
}

std::string HostKeyHive(const fs::path &host)
{
    return "\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft Games\\Combat Flight Simulator\\1.00]\n"
           "\"path\"=\"" +
           host.string() + "\"\n";
}

// A machine.reg of 16 MiB: keys as a registry editor exports a branch, the host's among them.
std::string LargeMachineHive(const fs::path &host)
{
    return LargeFile("REGEDIT4\n", HostKeyHive(host), [](std::size_t i) {
        const std::string n = std::to_string(i);
        return "\n[HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\{" + n + "}\\InprocServer32]\n@=\"C:\\\\Windows\\\\x" +
               n + ".dll\"\n\"ThreadingModel\"=\"Both\"\n\"Flags\"=dword:00000001\n\"Data\"=hex:01,02,03\n";
    });
}

// A system.reg body of 16 MiB as Wine writes one, the host's key among the others.
std::string LargeWineRegistry()
{
    const std::string host =
        "\n[Software\\\\Microsoft\\\\Microsoft Games\\\\Combat Flight Simulator\\\\1.00] 1700000000\n"
        "#time=1d9f0c0a1b2c3d4\n\"path\"=\"C:\\\\cfs\"\n";
    return LargeFile("", host, [](std::size_t i) {
        const std::string n = std::to_string(i);
        return "\n[Software\\\\Classes\\\\CLSID\\\\{" + n +
               "}\\\\InprocServer32] 1700000000\n#time=1d9f0c0a1b2c3d4\n"
               "@=str(2):\"%SystemRoot%\\\\system32\\\\x" +
               n +
               ".dll\"\n\"ThreadingModel\"=\"Both\"\n"
               "\"Flags\"=dword:00000001\n\"Data\"=hex:01,02,03\n";
    });
}

struct Row {
    const char *what;
    std::string environment;  // What the window's process is started with beside the usual.
    std::vector<double> seconds;
};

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
    const std::string makeSamples = (self.parent_path() / "make_samples").string() + " " +
                                    (self.parent_path() / "Kestrune.txt").string() + " " + textures.string() +
                                    " >/dev/null";
    if (std::system(makeSamples.c_str()) != 0) {
        std::cerr << "startup_bench: could not make the samples\n";
        return 1;
    }
    // Each row's machine-wide settings folder: the usual small machine.reg, none (the simulator is found in the
    // Wine prefix), and the large one.
    const fs::path usual = folders.ConfigDir(), none = folder / "xdg-none", large = folder / "xdg-large";
    for (const fs::path &settings : {usual, none, large})
        fs::create_directories(settings / "hoarvale");
    hoarvale::testing::WriteText(usual / "hoarvale" / "machine.reg", "REGEDIT4\n" + HostKeyHive(folder / "cfs"));
    hoarvale::testing::WriteText(large / "hoarvale" / "machine.reg", LargeMachineHive(folder / "cfs"));
    // The prefix as Wine lays it out, drive C holding the sample install.
    const fs::path prefix = folders.WinePrefix();
    fs::create_directories(prefix / "drive_c");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_directory_symlink(folder / "cfs", prefix / "drive_c" / "cfs");
    hoarvale::testing::WriteText(prefix / "system.reg", "WINE REGISTRY Version 2\n;; All keys relative to "
                                                        "\\\\Machine\n\n#arch=win64\n" +
                                                            LargeWineRegistry());
    // Settings files as a user's machine has them, written long before the start: a file changed within the last second
    // is read again for each look-up, as its time cannot yet tell a later change.
    for (const fs::path &written :
         {usual / "hoarvale" / "machine.reg", large / "hoarvale" / "machine.reg", prefix / "system.reg"})
        fs::last_write_time(written, fs::last_write_time(written) - std::chrono::hours(1));

    const std::string environment = "QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ";
    constexpr int kRuns = 15;
    std::vector<double> bare;
    Row rows[] = {
        {"Kestrune window, 294 samples listed:   ", "XDG_CONFIG_DIRS=" + usual.string() + " ", {}},
        {"the simulator found in a 16 MiB system.reg:", "XDG_CONFIG_DIRS=" + none.string() + " ", {}},
        {"the simulator found in a 16 MiB machine.reg:", "XDG_CONFIG_DIRS=" + large.string() + " ", {}},
    };
    for (int i = 0; i < kRuns; ++i) {
        bare.push_back(SecondsToRun(environment + self.string() + " bare"));
        for (Row &row : rows)
            row.seconds.push_back(SecondsToRun(environment + row.environment + self.string() + " window"));
    }

    const double bareSeconds = Median(bare);
    const double usualSeconds = Median(rows[0].seconds);
    std::cout << "start-up to the first painted window, median of " << kRuns << " runs:\n"
              << "  " << rows[0].what << " " << usualSeconds * 1000 << " ms\n"
              << "  bare Qt window:                          " << bareSeconds * 1000 << " ms\n"
              << "  ratio: " << usualSeconds / bareSeconds << " (goal: at most 1.5)\n";
    for (const Row &row : std::span(rows).subspan(1)) {
        const double seconds = Median(row.seconds);
        std::cout << "  " << row.what << " " << seconds * 1000 << " ms, " << seconds / usualSeconds
                  << " times the usual start (goal: at most 1.5)\n";
    }
    return 0;
}
