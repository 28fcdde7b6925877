#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;
using testing::PrintTo;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunProcess;
using testing::WriteText;

// The user that root's runs in a checkout of someone else's turn into, in the tests below.
constexpr uid_t kNobody = 65534;

std::string ReadText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteProgram(const fs::path &path, const std::string &body)
{
    WriteText(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// A checkout of its own holding copies of the scripts and of the programs that scripts/run uses, with stand-ins
// for the rest: scripts/bootstrap and cmake note who ran them with what and do nothing, and the window notes the
// display and settings folder it was given and what `hoarvale settings` says it would start with. Each note is a
// file in notes/.
class ScriptCheckout {
public:
    ScriptCheckout()
    {
        fs::create_directories(root() / "scripts");
        fs::create_directories(Bin());
        fs::create_directories(Notes());
        fs::create_directories(Stubs());
        for (const char *script : {"run", "screenshot", "build-qt-windows", "test", "common.sh"})
            fs::copy_file(fs::path(testing::build::kSourceFolder) / "scripts" / script, root() / "scripts" / script);
        fs::copy_file(testing::build::kHoarvaleCli, Bin() / "hoarvale");
        fs::copy_file(testing::build::kMakeSamples, Bin() / "make_samples");
        fs::copy_file(fs::path(testing::build::kSourceFolder) / "data" / "Kestrune.txt", Bin() / "Kestrune.txt");
        const std::string notes = Notes().string();
        for (const char *note : {"bootstrap", "cmake"})
            WriteText(Notes() / note, "");
        WriteProgram(root() / "scripts" / "bootstrap", "echo \"$(id -u) $*\" >>" + notes + "/bootstrap\n");
        WriteProgram(Stubs() / "cmake", "echo \"$(id -u) $*\" >>" + notes + "/cmake\n");
        WriteProgram(Bin() / "Kestrune", "echo \"$DISPLAY\" >" + notes +
                                             "/display\n"
                                             "echo \"$XDG_CONFIG_HOME\" >" +
                                             notes +
                                             "/config\n"
                                             "\"$(dirname \"$0\")/hoarvale\" settings >" +
                                             notes + "/settings\n");
    }

    fs::path root() const { return folder_.path(); }
    fs::path Bin() const { return root() / "build" / "bin"; }
    fs::path Notes() const { return root() / "notes"; }
    fs::path Stubs() const { return root() / "stubs"; }
    std::string Note(const std::string &name) const { return ReadText(Notes() / name); }

    // Runs scripts/NAME with the stand-ins first on the path and the given variables set.
    ProcessResult Run(const std::string &name, const std::vector<std::string> &variables) const
    {
        const char *path = std::getenv("PATH");
        std::vector<std::string> arguments{"PATH=" + Stubs().string() + ":" + (path ? path : "/usr/bin:/bin")};
        arguments.insert(arguments.end(), variables.begin(), variables.end());
        arguments.insert(arguments.end(), {"bash", (root() / "scripts" / name).string()});
        return RunProcess("/usr/bin/env", arguments);
    }

    // Gives the whole checkout to the user.
    void GiveTo(uid_t user) const
    {
        const std::string owner = std::to_string(user) + ":" + std::to_string(user);
        ASSERT_EQ(RunProcess("/bin/chown", {"-R", owner, root().string()}).exitCode, 0);
    }

private:
    testing::TempDir folder_;
};

uid_t OwnerOf(const fs::path &path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
}

TEST(Run, OpensTheWindowOnTheSamplesWithSettingsOfItsOwn)
{
    // The user's own settings name a texture folder and a threshold of their own.
    testing::IsolatedUserFolders user;
    const fs::path userHive = user.ConfigHome() / "hoarvale" / "user.reg";
    fs::create_directories(userHive.parent_path());
    WriteText(userHive, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]\n"
                        "\"Texture\"=\"" +
                            user.root().string() + "\"\n\"Winter\"=\"90\"\n");
    const testing::Bytes userSettings = ReadBytes(userHive);
    ScriptCheckout checkout;

    const ProcessResult run = checkout.Run("run", {"DISPLAY=:57"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const fs::path sample = checkout.root() / "build" / "sample";
    EXPECT_EQ(checkout.Note("display"), ":57\n");
    EXPECT_EQ(checkout.Note("config"), (sample / "config").string() + "\n");
    const std::string settings = checkout.Note("settings");
    EXPECT_NE(settings.find("\ntexture=" + (sample / "cfs" / "Texture").string() + "\n"), std::string::npos)
        << settings;
    EXPECT_NE(settings.find("\nwinter=70\n"), std::string::npos) << settings;
    EXPECT_EQ(ReadBytes(userHive), userSettings);
    EXPECT_TRUE(fs::exists(sample / "cfs" / "Texture" / "010101s1.bmp"));

    // Only what the window needs is built.
    const std::string cmake = checkout.Note("cmake");
    EXPECT_NE(cmake.find(" --target Kestrune hoarvale make_samples\n"), std::string::npos) << cmake;
    EXPECT_EQ(checkout.Note("bootstrap"), std::to_string(getuid()) + " run\n");
}

// A fresh clone anywhere compiles through the one compiler cache, hashing paths relative to its own folder.
TEST(Run, CompilesThroughTheCompilerCacheRelativeToTheCheckout)
{
    testing::IsolatedUserFolders user;
    ScriptCheckout checkout;
    WriteProgram(checkout.Stubs() / "ccache", "exit 0\n");

    const ProcessResult run = checkout.Run("run", {"DISPLAY=:57"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const std::string cmake = checkout.Note("cmake");
    // The system's env sets ccache's settings, then ccache runs the compiler.
    const std::string launcher =
        "/env;CCACHE_BASEDIR=" + checkout.root().string() +
        ";CCACHE_NOHASHDIR=true;CCACHE_INODECACHE=true;CCACHE_SLOPPINESS=pch_defines,time_macros;" +
        (checkout.Stubs() / "ccache").string();
    for (const char *language : {"C", "CXX"}) {
        const std::string option = std::string("-DCMAKE_") + language + "_COMPILER_LAUNCHER=";
        const std::size_t at = cmake.find(option);
        ASSERT_NE(at, std::string::npos) << cmake;
        const std::size_t start = at + option.size();
        const std::string value = cmake.substr(start, cmake.find_first_of(" \n", start) - start);
        EXPECT_TRUE(value.starts_with("/") && value.ends_with(launcher)) << value;
    }
}

TEST(Run, AsRootInAUsersCheckoutBuildsAsThatUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    testing::IsolatedUserFolders folders;
    ScriptCheckout checkout;
    checkout.GiveTo(kNobody);

    const ProcessResult run = checkout.Run("run", {"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("the build steps run as the checkout's owner"), std::string::npos) << run.out;

    // Root installed; everything after ran as the owner, so nothing in the build folder is root's.
    EXPECT_EQ(checkout.Note("bootstrap"), "0 run\n" + std::to_string(kNobody) + " run\n");
    EXPECT_EQ(checkout.Note("cmake").substr(0, 6), std::to_string(kNobody) + " ");
    EXPECT_TRUE(fs::exists(checkout.root() / "build" / "sample" / "winter" / "010101w1.bmp"));
    std::vector<std::string> notTheirs;
    for (const auto &entry : fs::recursive_directory_iterator(checkout.root() / "build")) {
        if (OwnerOf(entry.path()) != kNobody)
            notTheirs.push_back(entry.path().string());
    }
    EXPECT_EQ(notTheirs, std::vector<std::string>{});
}

TEST(Run, AsAUserStopsOnABuildFolderThatHoldsRootsFiles)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make another user's files";
    testing::IsolatedUserFolders folders;
    ScriptCheckout checkout;
    checkout.GiveTo(kNobody);
    // What a run as root left in the user's build folder.
    WriteText(checkout.root() / "build" / "CMakeCache.txt", "");
    ASSERT_EQ(chown((checkout.root() / "build" / "CMakeCache.txt").c_str(), 0, 0), 0);

    const ProcessResult run = checkout.Run("run", {"DISPLAY="});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("build holds files of root"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("sudo rm -rf build"), std::string::npos) << run.err;
    EXPECT_EQ(checkout.Note("cmake"), "");
}

// How the stand-in for Xvfb behaves, and what scripts/screenshot should make of it.
struct VirtualDisplay {
    const char *name;
    const char *xvfb;  // The stand-in's body.
    int exitCode;
    const char *message;  // Part of what the script prints, on standard error when it fails.
};

void PrintTo(const VirtualDisplay &display, std::ostream *out)
{
    *out << display.name;
}

class Screenshot : public ::testing::TestWithParam<VirtualDisplay> {};

TEST_P(Screenshot, TakesTheDisplayXvfbChoseOrFailsWhenItDoesNotStart)
{
    const VirtualDisplay &display = GetParam();
    testing::IsolatedUserFolders folders;
    ScriptCheckout checkout;
    WriteProgram(checkout.Stubs() / "Xvfb", display.xvfb);
    // The window is found once it has been opened, and the capture is an empty file.
    WriteProgram(checkout.Stubs() / "xdotool",
                 "[ \"$1\" != search ] || [ -f " + checkout.Notes().string() + "/display ] && echo 4242\n");
    WriteProgram(checkout.Stubs() / "import", "[ \"$2\" = 4242 ] && : >\"$3\"\n");

    const ProcessResult run = checkout.Run("screenshot", {"DISPLAY=:0"});
    ASSERT_EQ(run.exitCode, display.exitCode) << run.out << run.err;
    EXPECT_NE((run.exitCode == 0 ? run.out : run.err).find(display.message), std::string::npos) << run.out << run.err;
    if (run.exitCode == 0) {
        EXPECT_EQ(checkout.Note("display"), ":57\n");
        EXPECT_TRUE(fs::exists(checkout.root() / "docs" / "window.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Screenshot,
    ::testing::Values(VirtualDisplay{"FreeDisplay",
                                     "[ \"$1\" = -displayfd ] && eval \"echo 57 >&$2\" && exec sleep 60\n", 0,
                                     "wrote docs/window.png"},
                      VirtualDisplay{"XvfbFails", "echo 'Fatal server error: no screens' >&2; exit 1\n", 1,
                                     "Xvfb did not start:\nFatal server error: no screens"},
                      VirtualDisplay{"XvfbStartsButNamesNoDisplay", "exec sleep 60\n", 1, "Xvfb did not start"}),
    [](const auto &info) { return std::string(info.param.name); });

// The machine's apt sources, and what scripts/build-qt-windows should add so that apt finds Qt's sources.
struct AptSources {
    const char *name;
    const char *sourceFile;  // Its name in sources.list.d, or "sources.list".
    const char *sources;
    const char *archive;  // Where apt's policy says the installed qt6-base-dev came from; empty for nowhere.
    const char *entry;    // What the script should add; empty when it should stop instead.
};

void PrintTo(const AptSources &sources, std::ostream *out)
{
    *out << sources.name;
}

class QtSources : public ::testing::TestWithParam<AptSources> {};

TEST_P(QtSources, AddsASourceEntryForTheArchiveTheMachinesOwnSourcesName)
{
    const AptSources &apt = GetParam();
    testing::IsolatedUserFolders user;
    ScriptCheckout checkout;
    // apt's configuration of its own folder, which apt-config reads, and stand-ins for what would reach a network.
    const fs::path etc = checkout.root() / "etc" / "apt";
    fs::create_directories(etc / "sources.list.d");
    fs::create_directories(etc / "apt.conf.d");
    WriteText(checkout.root() / "apt.conf", "Dir::Etc \"" + etc.string() + "/\";\n");
    const fs::path sourceFile =
        std::string(apt.sourceFile) == "sources.list" ? etc / "sources.list" : etc / "sources.list.d" / apt.sourceFile;
    WriteText(sourceFile, apt.sources);
    WriteText(checkout.Notes() / "policy",
              std::string("qt6-base-dev:\n  Installed: 6.4.2+dfsg-10\n  Version table:\n"
                          " *** 6.4.2+dfsg-10 500\n") +
                  (*apt.archive ? "        500 " + std::string(apt.archive) + " amd64 Packages\n" : std::string()) +
                  "        100 /var/lib/dpkg/status\n"
                  "     6.4.2+dfsg-9 500\n        500 http://other.example/debian "
                  "trixie/main amd64 Packages\n");
    const std::string notes = checkout.Notes().string();
    WriteProgram(checkout.Stubs() / "apt-cache", "[ \"$1\" = policy ] && cat " + notes + "/policy\nexit 0\n");
    WriteProgram(checkout.Stubs() / "apt-get", "echo \"$*\" >>" + notes + "/apt-get\n");
    WriteProgram(checkout.Stubs() / "sudo", "exec \"$@\"\n");
    // A Windows Qt built before with its notices, so that the script stops once the entry is there.
    const fs::path qt = checkout.root() / "qt";
    fs::create_directories(qt / "lib" / "cmake" / "Qt6");
    WriteText(qt / "lib" / "cmake" / "Qt6" / "Qt6Config.cmake", "");
    WriteText(qt / ".hoarvale-complete", "");
    fs::create_directories(qt / "notices");
    WriteText(qt / "notices" / "SOURCE", "qt6-base 6.4.2+dfsg-10\n");

    const ProcessResult run = checkout.Run("build-qt-windows", {"APT_CONFIG=" + (checkout.root() / "apt.conf").string(),
                                                                "HOARVALE_WINDOWS_QT_DIR=" + qt.string()});

    const fs::path entry = etc / "sources.list.d" / "hoarvale-deb-src.sources";
    if (*apt.entry) {
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        ASSERT_TRUE(fs::exists(entry)) << run.out;
        EXPECT_EQ(ReadText(entry), apt.entry);
        EXPECT_EQ(ReadText(checkout.Notes() / "apt-get"), "update -q\n");
    } else {
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("apt names no archive for the installed qt6-base-dev"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(entry));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QtSources,
    ::testing::Values(
        AptSources{"Deb822WithAKey", "mirror.sources",
                   "Types: deb\nURIs: http://other.example/debian\nSuites: trixie\nComponents: main\n"
                   "Signed-By: /keys/other.gpg\n\n"
                   "Types: deb\nURIs: http://mirror.example/debian/\nSuites: bookworm bookworm-updates\n"
                   "Components: main contrib\nSigned-By: /keys/mirror.gpg\n",
                   "http://mirror.example/debian bookworm/main",
                   "Types: deb-src\nURIs: http://mirror.example/debian\nSuites: bookworm\nComponents: main\n"
                   "Signed-By: /keys/mirror.gpg\n"},
        AptSources{"OneLineWithASignedByOption", "sources.list",
                   "deb http://other.example/debian trixie main\n"
                   "deb [arch=amd64 signed-by=/keys/snapshot.gpg] http://snapshot.example/archive/20250520 "
                   "bookworm main\n",
                   "http://snapshot.example/archive/20250520 bookworm/main",
                   "Types: deb-src\nURIs: http://snapshot.example/archive/20250520\nSuites: bookworm\n"
                   "Components: main\nSigned-By: /keys/snapshot.gpg\n"},
        AptSources{"NoKeyNamed", "plain.list", "deb http://mirror.example/debian bookworm main\n",
                   "http://mirror.example/debian bookworm/main",
                   "Types: deb-src\nURIs: http://mirror.example/debian\nSuites: bookworm\nComponents: main\n"},
        AptSources{"InstalledFromNoArchive", "plain.list", "deb http://mirror.example/debian bookworm main\n", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// How scripts/test is run, on how many processors, with or without the Windows Qt in its cache, and what it should
// do about the Windows window.
struct WindowsQtCase {
    const char *name;
    const char *setting;  // HOARVALE_WINDOWS_QT; empty to leave it unset.
    int processors;
    bool qtCached;
    bool buildsQt;
    bool withWindow;
    const char *says;     // Part of what the run prints about the window.
    const char *closing;  // Part of its closing line.
};

class TestScript : public ::testing::TestWithParam<WindowsQtCase> {};

// scripts/test in full, with stand-ins for the builds, the tests, Wine and the fuzz stage, which only note how they
// were called.
TEST_P(TestScript, BuildsTheWindowsQtWhenItShouldAndSaysWhatWasLeftOut)
{
    const WindowsQtCase &row = GetParam();
    testing::IsolatedUserFolders user;
    ScriptCheckout checkout;
    const std::string notes = checkout.Notes().string();
    for (const char *folder : {"build", "build-asan", "build-windows"})
        fs::create_directories(checkout.root() / folder);
    WriteProgram(checkout.Stubs() / "nproc", "echo " + std::to_string(row.processors) + "\n");
    for (const char *program : {"ctest", "wineserver", "wine64"})
        WriteProgram(checkout.Stubs() / program, "exit 0\n");
    WriteProgram(checkout.root() / "scripts" / "fuzz", "exit 0\n");
    // The Qt as scripts/build-qt-windows leaves it: its libraries, its notices and the mark of a finished build.
    const fs::path qt = checkout.root() / "qt";
    const std::string makeQt = "mkdir -p " + qt.string() + "/lib/cmake/Qt6 " + qt.string() + "/notices && touch " +
                               qt.string() + "/lib/cmake/Qt6/Qt6Config.cmake " + qt.string() + "/notices/SOURCE " +
                               qt.string() + "/.hoarvale-complete\n";
    WriteProgram(checkout.root() / "scripts" / "build-qt-windows", "echo built >>" + notes + "/qt\n" + makeQt);
    if (row.qtCached) {
        ASSERT_EQ(RunProcess("/bin/sh", {"-c", makeQt}).exitCode, 0);
    }
    std::vector<std::string> variables{"HOARVALE_WINDOWS_QT_DIR=" + qt.string()};
    if (*row.setting)
        variables.push_back(std::string("HOARVALE_WINDOWS_QT=") + row.setting);

    const ProcessResult run = checkout.Run("test", variables);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    EXPECT_EQ(fs::exists(checkout.Notes() / "qt"), row.buildsQt) << run.out;
    EXPECT_NE(run.out.find(row.says), std::string::npos) << run.out;
    const std::string closing = run.out.substr(run.out.rfind("\n== ", run.out.size() - 2) + 1);
    EXPECT_TRUE(closing.starts_with("== all tests passed in the three builds")) << closing;
    EXPECT_NE(closing.find(row.closing), std::string::npos) << closing;
    // The Windows build's configure names the Qt for the window, or empties it with the window off.
    const std::string cmake = checkout.Note("cmake");
    const std::size_t configure = cmake.find("-B build-windows ");
    ASSERT_NE(configure, std::string::npos) << cmake;
    const std::string line = cmake.substr(configure, cmake.find('\n', configure) - configure);
    const std::string window = row.withWindow ? "-DHOARVALE_GUI=ON -DHOARVALE_WINDOWS_QT_DIR=" + qt.string() + " "
                                              : std::string("-DHOARVALE_GUI=OFF -DHOARVALE_WINDOWS_QT_DIR= ");
    EXPECT_NE(line.find(window), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestScript,
    ::testing::Values(
        WindowsQtCase{.name = "ByDefaultBuildsAMissingQtOnEightProcessors",
                      .setting = "",
                      .processors = 8,
                      .qtCached = false,
                      .buildsQt = true,
                      .withWindow = true,
                      .says = "== build-windows: building the static Qt for Windows into",
                      .closing = "the Windows window and its installer among them"},
        WindowsQtCase{.name = "ByDefaultLeavesTheWindowOutOnFewerProcessors",
                      .setting = "auto",
                      .processors = 7,
                      .qtCached = false,
                      .buildsQt = false,
                      .withWindow = false,
                      .says = "has 7 processors, fewer than the 8 on which a run builds it; scripts/build-qt-windows "
                              "builds it once, or HOARVALE_WINDOWS_QT=build has a run build it",
                      .closing = "but the Windows window (Kestrune.exe) and its installer were left out (no static "
                                 "Qt for Windows, and 7 processors, fewer than the 8 that build it)"},
        WindowsQtCase{.name = "ByDefaultTakesTheCachedQtOnTwoProcessors",
                      .setting = "",
                      .processors = 2,
                      .qtCached = true,
                      .buildsQt = false,
                      .withWindow = true,
                      .says = "the window (Kestrune.exe) and its installer are built with the static Qt in",
                      .closing = "the Windows window and its installer among them"},
        WindowsQtCase{.name = "BuildBuildsAMissingQtOnTwoProcessors",
                      .setting = "build",
                      .processors = 2,
                      .qtCached = false,
                      .buildsQt = true,
                      .withWindow = true,
                      .says = "since it is missing (HOARVALE_WINDOWS_QT=build, 2 processors)",
                      .closing = "the Windows window and its installer among them"},
        WindowsQtCase{.name = "SkipLeavesTheWindowOutThoughTheQtIsCached",
                      .setting = "skip",
                      .processors = 15,
                      .qtCached = true,
                      .buildsQt = false,
                      .withWindow = false,
                      .says = "are left out, as HOARVALE_WINDOWS_QT=skip asks",
                      .closing = "were left out (HOARVALE_WINDOWS_QT=skip)"}),
    testing::RowName());

TEST(TestScript, RefusesAnUnknownWindowsQtSettingBeforeBuildingAnything)
{
    testing::IsolatedUserFolders user;
    ScriptCheckout checkout;
    const ProcessResult run = checkout.Run("test", {"HOARVALE_WINDOWS_QT=sometimes"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "test: HOARVALE_WINDOWS_QT is 'sometimes'; it takes auto (the default), build or skip\n");
    EXPECT_EQ(checkout.Note("bootstrap") + checkout.Note("cmake"), "");
}

// A Windows Qt built before its notices were kept gets them from Debian's source package, without being built again:
// the licence files at their places in the tree, the package's description, and its name and version.
TEST(QtNotices, AreFetchedForAQtBuiltWithoutThem)
{
    testing::IsolatedUserFolders user;
    ScriptCheckout checkout;
    const fs::path qt = checkout.root() / "qt";
    fs::create_directories(qt / "lib" / "cmake" / "Qt6");
    WriteText(qt / "lib" / "cmake" / "Qt6" / "Qt6Config.cmake", "");
    WriteText(qt / ".hoarvale-complete", "");
    // The source package as apt-get fetches it: a description and the original tarball, in which only the licence
    // files and the attribution files matter.
    const fs::path tree = checkout.root() / "tree" / "qtbase-everywhere-src-6.4.2";
    for (const auto &[file, text] :
         std::vector<std::pair<fs::path, std::string>>{{"LICENSES/LGPL-3.0-only.txt", "lgpl\n"},
                                                       {"src/3rdparty/zlib/LICENSE", "zlib licence\n"},
                                                       {"src/3rdparty/zlib/qt_attribution.json", "[]\n"},
                                                       {"src/3rdparty/zlib/src/adler32.c", "code\n"},
                                                       {"src/3rdparty/freetype/docs/FTL.TXT", "ftl\n"}}) {
        fs::create_directories((tree / file).parent_path());
        WriteText(tree / file, text);
    }
    const std::string notes = checkout.Notes().string();
    const std::string packed = (checkout.root() / "orig.tar.xz").string();
    ASSERT_EQ(
        RunProcess("/bin/tar", {"-cJf", packed, "-C", tree.parent_path().string(), tree.filename().string()}).exitCode,
        0);
    WriteProgram(checkout.Stubs() / "apt-cache", "echo 'Package: qt6-base'\n");
    WriteProgram(checkout.Stubs() / "apt-get", "echo \"$*\" >>" + notes +
                                                   "/apt-get\n"
                                                   "echo dsc >qt6-base_6.4.2+dfsg-10.dsc\n"
                                                   "cp " +
                                                   packed + " qt6-base_6.4.2+dfsg.orig.tar.xz\n");

    const ProcessResult run = checkout.Run("build-qt-windows", {"HOARVALE_WINDOWS_QT_DIR=" + qt.string()});

    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(checkout.Note("cmake"), "") << "Qt was built again";
    EXPECT_EQ(checkout.Note("apt-get").rfind("source --download-only qt6-base=", 0), 0u) << checkout.Note("apt-get");
    EXPECT_EQ(ReadText(qt / "notices" / "SOURCE"), "qt6-base 6.4.2+dfsg-10\n");
    EXPECT_EQ(ReadText(qt / "notices" / "qt6-base_6.4.2+dfsg-10.dsc"), "dsc\n");
    const fs::path kept = qt / "notices" / "qtbase";
    EXPECT_EQ(ReadText(kept / "LICENSES" / "LGPL-3.0-only.txt"), "lgpl\n");
    EXPECT_EQ(ReadText(kept / "src" / "3rdparty" / "zlib" / "LICENSE"), "zlib licence\n");
    EXPECT_TRUE(fs::exists(kept / "src" / "3rdparty" / "zlib" / "qt_attribution.json"));
    EXPECT_TRUE(fs::exists(kept / "src" / "3rdparty" / "freetype" / "docs" / "FTL.TXT"));
    EXPECT_FALSE(fs::exists(kept / "src" / "3rdparty" / "zlib" / "src" / "adler32.c"));
    EXPECT_FALSE(fs::exists(qt.string() + ".notices-work")) << "the fetched sources are left behind";

    // A second run finds the notices and fetches nothing.
    const ProcessResult again = checkout.Run("build-qt-windows", {"HOARVALE_WINDOWS_QT_DIR=" + qt.string()});
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    const std::string fetches = checkout.Note("apt-get");
    EXPECT_EQ(std::count(fetches.begin(), fetches.end(), '\n'), 1) << fetches;
}

}  // namespace
}  // namespace hoarvale
