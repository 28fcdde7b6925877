#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_paths.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;

// The compilers a configure is made with.
enum class Toolchain {
    kNative,
    kWindows,
    kWindowsWithoutWine,  // The Windows toolchain, its emulator taken away as if Wine were missing.
};

// A configure of this project in a fresh folder, and what it should say.
struct Configuration {
    const char *name;
    std::vector<std::string> options;
    Toolchain toolchain;
    // What cmake itself returns: 0 when the configure goes through, 1 when it stops with an error.
    int exitCode;
    const char *message;  // Part of what the configure prints.
    const char *leftOut;  // A folder of the build that the configure does not make.
};

// GoogleTest finds this overload through the type's namespace and shows the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Configuration &configuration, std::ostream *out)
{
    *out << configuration.name;
}

// The text with every run of white space made one space, as CMake wraps an error's message at its own width.
std::string OneLine(const std::string &text)
{
    std::string line;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n';
        if (!space)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    return line;
}

class Configure : public ::testing::TestWithParam<Configuration> {};

TEST_P(Configure, SaysWhatIsMissingAndWhatFollows)
{
    const Configuration &configuration = GetParam();
    testing::TempDir folder;
    std::vector<std::string> arguments{"-S", testing::build::kSourceFolder, "-B", (folder / "build").string()};
    arguments.insert(arguments.end(), configuration.options.begin(), configuration.options.end());
    const std::string windowsToolchain = std::string(testing::build::kSourceFolder) + "/cmake/mingw-w64-x86_64.cmake";
    if (configuration.toolchain != Toolchain::kNative &&
        testing::RunProcess("/bin/sh", {"-c", "command -v x86_64-w64-mingw32-g++-posix"}).exitCode != 0)
        GTEST_SKIP() << "no Windows cross-compiler (scripts/bootstrap test installs it)";
    switch (configuration.toolchain) {
    case Toolchain::kNative:
        break;
    case Toolchain::kWindows:
        arguments.push_back("-DCMAKE_TOOLCHAIN_FILE=" + windowsToolchain);
        break;
    case Toolchain::kWindowsWithoutWine: {
        const fs::path toolchain = folder / "without_wine.cmake";
        testing::WriteText(toolchain, "include(" + windowsToolchain + ")\nunset(CMAKE_CROSSCOMPILING_EMULATOR)\n");
        arguments.push_back("-DCMAKE_TOOLCHAIN_FILE=" + toolchain.string());
        break;
    }
    }

    const auto configure = testing::RunProcess(CMAKE_PROGRAM, arguments);
    EXPECT_EQ(configure.exitCode, configuration.exitCode) << configure.out << configure.err;
    EXPECT_NE(OneLine(configure.out + configure.err).find(configuration.message), std::string::npos)
        << configure.out << configure.err;
    EXPECT_FALSE(fs::exists(folder / "build" / configuration.leftOut));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Configure,
    ::testing::Values(
        Configuration{"WithoutTheBenchmarkLibraryLeavesTheBenchmarksOut",
                      {"-DHOARVALE_GUI=OFF", "-DBUILD_TESTING=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"},
                      Toolchain::kNative,
                      0,
                      "the benchmarks are left out, since Google Benchmark (libbenchmark-dev) was not found",
                      "bench"},
        Configuration{"CrossBuildWithoutWineStopsBeforeTheTests",
                      {"-DHOARVALE_GUI=OFF", "-DHOARVALE_BENCH=OFF"},
                      Toolchain::kWindowsWithoutWine,
                      1,
                      "The tests of a Windows build made here run under Wine, which was not found",
                      "tests"},
        // As docs/windows.md's commands in a build folder that an earlier configure left without the window.
        Configuration{"WindowsQtWithTheWindowOffStops",
                      {"-DHOARVALE_GUI=OFF", "-DHOARVALE_WINDOWS_QT_DIR=/opt/qt-for-windows", "-DBUILD_TESTING=OFF"},
                      Toolchain::kWindows,
                      1,
                      "A static Qt for Windows is named (HOARVALE_WINDOWS_QT_DIR=/opt/qt-for-windows) but the window "
                      "is off (HOARVALE_GUI=OFF",
                      "src"}),
    [](const auto &info) { return std::string(info.param.name); });

// A project that adds this one as a subfolder, with and without the window: it gets the programs and their libraries
// and none of this project's tests, benchmarks or test programs, though its own tests are on.
struct Subproject {
    const char *name;
    // Appended as it stands to -DHOARVALE_GUI=, so it has to be a value CMake reads as a boolean.
    const char *gui;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

void PrintTo(const Subproject &subproject, std::ostream *out)
{
    *out << subproject.name;
}

class AddedAsSubproject : public ::testing::TestWithParam<Subproject> {};

TEST_P(AddedAsSubproject, ConfiguresItsProgramsAndNotItsTests)
{
    const Subproject &subproject = GetParam();
    testing::TempDir folder;
    fs::create_directories(folder / "outer");
    // The source lies outside the outer project's tree, and CMake then demands a second argument
    // naming the build folder, here hoarvale. The quotes keep a source path with spaces in one
    // piece. include(CTest) is what turns BUILD_TESTING on for the outer project.
    testing::WriteText(
        folder / "outer" / "CMakeLists.txt",
        testing::LinesOf({"cmake_minimum_required(VERSION 3.25)", "project(Outer LANGUAGES CXX)", "include(CTest)",
                          "add_subdirectory(\"" + std::string(testing::build::kSourceFolder) + "\" hoarvale)"}));
    const auto configure =
        testing::RunProcess(CMAKE_PROGRAM, {"-S", (folder / "outer").string(), "-B", (folder / "build").string(),
                                            std::string("-DHOARVALE_GUI=") + subproject.gui});
    // Without a configured build folder there is no target list to ask for, so the test ends here.
    ASSERT_EQ(configure.exitCode, 0) << configure.out << configure.err;

    // The build tool's list of targets, a line "... NAME" each.
    const auto targets =
        testing::RunProcess(CMAKE_PROGRAM, {"--build", (folder / "build").string(), "--target", "help"});
    ASSERT_EQ(targets.exitCode, 0) << targets.err;
    // The dots before and the line break after the name make this a match of the whole name: a
    // target called hoarvale_extra would not count as hoarvale.
    const auto listed = [&](const std::string &target) {
        return targets.out.find("... " + target + "\n") != std::string::npos;
    };
    // These checks also guard the ones below: if the list had another form, no name would be
    // found, and the absent targets alone would pass.
    for (const std::string &target : subproject.present)
        EXPECT_TRUE(listed(target)) << target << " is missing from\n" << targets.out;
    for (const std::string &target : subproject.absent)
        EXPECT_FALSE(listed(target)) << target << " is listed in\n" << targets.out;
}

// Kestrune is expected in the first row and ruled out in the second, which shows that the option
// decides about it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddedAsSubproject,
    ::testing::Values(Subproject{"WithTheWindow",
                                 "ON",
                                 {"hoarvale", "Kestrune", "platform_files", "wine_formats"},
                                 {"season_tests", "test_support", "window_batch_run", "convert_bench"}},
                      Subproject{"WithoutTheWindow",
                                 "OFF",
                                 {"hoarvale", "platform_registry", "bitmap_decoder"},
                                 {"Kestrune", "platform_gui", "season_tests", "test_support", "convert_bench"}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hoarvale
