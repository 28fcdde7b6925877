#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/isolated_user_folders.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;
using testing::RunProcess;

// Every file and link the install holds below its prefix, a link with its target after " -> ".
std::set<std::string> ExpectedEntries()
{
    std::set<std::string> entries{
        "bin/hoarvale -> ../lib/hoarvale/hoarvale",
        "lib/hoarvale/hoarvale",
        "lib/hoarvale/Kestrune.txt",
        "share/man/man1/hoarvale.1.gz",
        "share/bash-completion/completions/hoarvale",
        "share/doc/hoarvale/changelog.gz",
        "share/doc/hoarvale/copyright",
    };
    if (WITH_WINDOW) {
        entries.insert({"bin/kestrune -> ../lib/hoarvale/Kestrune", "lib/hoarvale/Kestrune",
                        "share/man/man1/kestrune.1.gz", "share/applications/org.hoarvale.Hoarvale.desktop",
                        "share/metainfo/org.hoarvale.Hoarvale.metainfo.xml"});
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const std::string folder = std::to_string(size) + "x" + std::to_string(size);
            entries.insert("share/icons/hicolor/" + folder + "/apps/hoarvale.png");
        }
    }
    return entries;
}

std::set<std::string> InstalledEntries(const fs::path &prefix)
{
    std::set<std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(prefix)) {
        // Works on the text of the path alone. Resolving it on disk would replace a link by its
        // target.
        const std::string name = entry.path().lexically_relative(prefix).string();
        // Links are tested first because is_directory follows them, and a link to a folder would
        // otherwise be dropped. read_symlink returns the target as stored, so a relative link
        // appears with its "../". Plain folders are left out, so an empty one goes unnoticed.
        if (entry.is_symlink())
            entries.insert(name + " -> " + fs::read_symlink(entry.path()).string());
        else if (!entry.is_directory())
            entries.insert(name);
    }
    return entries;
}

TEST(Install, PutsTheProgramFolderTogetherAndItsLinksFindIt)
{
    testing::TempDir prefix;
    const auto install =
        RunProcess(CMAKE_PROGRAM, {"--install", testing::build::kBuildFolder, "--prefix", prefix.path().string()});
    // The checks below read the installed files, so a failed install ends the test here with its
    // output.
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    EXPECT_EQ(InstalledEntries(prefix.path()), ExpectedEntries());

    // Run through the link in bin/, the installed program takes the texture list of its own program folder.
    testing::IsolatedUserFolders folders;
    const auto settings = RunProcess(prefix / "bin" / "hoarvale", {"settings"});
    ASSERT_EQ(settings.exitCode, 0) << settings.err;
    // The temporary path may itself run through links. The program is expected to report the
    // resolved path, so the expected text is built from that.
    const fs::path programFolder = fs::canonical(prefix / "lib" / "hoarvale");
    EXPECT_NE(settings.out.find("program=" + programFolder.string() + "/\n"), std::string::npos) << settings.out;
    EXPECT_NE(settings.out.find("list=" + (programFolder / "Kestrune.txt").string() + "\n"), std::string::npos)
        << settings.out;
    // Compared byte for byte with the source, so the install may not alter the list, not even its
    // line ends.
    EXPECT_EQ(testing::ReadBytes(programFolder / "Kestrune.txt"),
              testing::ReadBytes(fs::path(testing::build::kSourceFolder) / "data" / "Kestrune.txt"));
    // bash-completion loads the file named after the command when the command is first completed.
    EXPECT_EQ(testing::ReadBytes(prefix / "share/bash-completion/completions/hoarvale"),
              testing::ReadBytes(fs::path(testing::build::kSourceFolder) / "data" / "hoarvale.bash-completion"));
    // Debian's machine-readable copyright format: its format line first, and every file under the one licence.
    const testing::Bytes copyright = testing::ReadBytes(prefix / "share/doc/hoarvale/copyright");
    const std::string copyrightText(copyright.begin(), copyright.end());
    // With 0 as the start, rfind can match at the very beginning and nowhere else, so this tests
    // how the text starts.
    EXPECT_EQ(copyrightText.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
              0u);
    // The blank line before Files makes it the start of a new paragraph, as the format requires.
    EXPECT_NE(copyrightText.find("\n\nFiles: *\nCopyright: "), std::string::npos) << copyrightText;
    EXPECT_NE(copyrightText.find("\nLicense: GPL-3+\n"), std::string::npos) << copyrightText;

    if (WITH_WINDOW) {
        const auto validate =
            RunProcess(DESKTOP_FILE_VALIDATE, {(prefix / "share/applications/org.hoarvale.Hoarvale.desktop").string()});
        EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;
        // Empty output is demanded as well, so a remark printed along with exit code 0 also fails.
        EXPECT_EQ(validate.out + validate.err, "");

        // Each icon is a PNG of the size its folder names (width and height stand big-endian in its header).
        for (const int size : {16, 48, 256}) {
            const std::string folder = std::to_string(size) + "x" + std::to_string(size);
            const testing::Bytes png =
                testing::ReadBytes(prefix / "share/icons/hicolor" / folder / "apps/hoarvale.png");
            // The header is read up to index 23 below, which needs at least 24 bytes.
            ASSERT_GE(png.size(), 24u) << folder;
            EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << folder;
            // Width fills bytes 16 to 19 and height bytes 20 to 23. The lower two bytes of each
            // are enough for these sizes: 256 is stored as 1 and 0, and 1 * 256 + 0 gives 256.
            EXPECT_EQ(png[18] * 256 + png[19], size) << folder << " width";
            EXPECT_EQ(png[22] * 256 + png[23], size) << folder << " height";
        }
    }
}

// The Windows installer's icon, kept in the checkout since a cross-build cannot run the tool that renders it, is the
// one the tool renders now from the picture the window shows, in the sizes the file holds.
TEST(WindowsInstallerIcon, IsThePictureTheWindowShows)
{
    if (!WITH_WINDOW)
        GTEST_SKIP() << "the icon is rendered by a tool of the window, which this build leaves out";
    const fs::path kept = fs::path(testing::build::kSourceFolder) / "packaging/windows/hoarvale.ico";
    const testing::Bytes icon = testing::ReadBytes(kept);
    ASSERT_GE(icon.size(), 6u);
    // The directory: its count of images, then 16 bytes for each, the first being the image's width.
    std::vector<std::string> arguments{"--ico"};
    testing::TempDir folder;
    arguments.push_back((folder / "hoarvale.ico").string());
    const std::size_t count = icon[4] + 256u * icon[5];
    ASSERT_GE(icon.size(), 6 + 16 * count);
    for (std::size_t i = 0; i < count; ++i)
        arguments.push_back(std::to_string(icon[6 + 16 * i]));
    const auto render = RunProcess(testing::build::kRenderIcon, arguments);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    std::string sizes;
    for (std::size_t i = 2; i < arguments.size(); ++i)
        sizes += " " + arguments[i];
    EXPECT_TRUE(testing::ReadBytes(folder / "hoarvale.ico") == icon)
        << kept << " is not the icon the window shows; render it again with: build/bin/render_icon --ico " << kept
        << sizes;
}

std::string TextOf(const fs::path &file)
{
    const testing::Bytes bytes = testing::ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

constexpr const char *kMetainfo = "share/metainfo/org.hoarvale.Hoarvale.metainfo.xml";

// Validated as software centres check it, addresses fetched: no placeholder address, which no one can reach.
TEST(Install, MetadataForSoftwareCentresIsValidAndNamesThisRelease)
{
    if (!WITH_WINDOW)
        GTEST_SKIP() << "the metadata describes the window, which this build leaves out";
    testing::TempDir prefix;
    const auto install =
        RunProcess(CMAKE_PROGRAM, {"--install", testing::build::kBuildFolder, "--prefix", prefix.path().string()});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    const fs::path metainfo = prefix / kMetainfo;
    const std::string text = TextOf(metainfo);
    EXPECT_NE(text.find("<release version=\"" + std::string(PACKAGE_VERSION) + "\" date=\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">org.hoarvale.Hoarvale.desktop</launchable>"),
              std::string::npos);
    EXPECT_EQ(text.find('@'), std::string::npos) << "every placeholder filled: " << text;
    EXPECT_EQ(text.find("<url"), std::string::npos) << text;
    EXPECT_EQ(text.find("<screenshot"), std::string::npos) << text;

    ASSERT_FALSE(std::string(APPSTREAMCLI).empty())
        << "appstreamcli is not installed (Debian's appstream package; scripts/bootstrap test installs it)";
    const auto validate = RunProcess(APPSTREAMCLI, {"validate", metainfo.string()});
    EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;
}

// A release that names where it is published gets a home page and the window's screenshot there.
TEST(Install, MetadataNamesTheHomePageAndScreenshotOfARelease)
{
    if (!WITH_WINDOW)
        GTEST_SKIP() << "the metadata describes the window, which this build leaves out";
    testing::TempDir build;
    const auto configure = RunProcess(
        CMAKE_PROGRAM, {"-S", testing::build::kSourceFolder, "-B", build.path().string(), "-DBUILD_TESTING=OFF",
                        "-DHOARVALE_BENCH=OFF", "-DHOARVALE_HOME_PAGE=https://hoarvale.example"});
    ASSERT_EQ(configure.exitCode, 0) << configure.out << configure.err;
    const fs::path metainfo = build.path() / "packaging" / fs::path(kMetainfo).filename();
    const std::string text = TextOf(metainfo);
    EXPECT_NE(text.find("\n  <url type=\"homepage\">https://hoarvale.example</url>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n      <image>https://hoarvale.example/docs/window.png</image>\n"), std::string::npos)
        << text;
    // The example address cannot be reached, so only the form is checked here.
    ASSERT_FALSE(std::string(APPSTREAMCLI).empty()) << "appstreamcli is not installed";
    const auto validate = RunProcess(APPSTREAMCLI, {"validate", "--no-net", metainfo.string()});
    EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;
}

// The text after "Name: " on that line of the control fields dpkg-deb prints.
std::string Field(const std::string &fields, const std::string &name)
{
    std::istringstream lines(fields);
    for (std::string line; std::getline(lines, line);) {
        // For "Package: hoarvale" the name has 7 characters, so the value starts at 9, after the
        // colon and the space. The first matching line wins, and a missing field gives an empty
        // string that fails the comparison in the caller.
        if (line.starts_with(name + ": "))
            return line.substr(name.size() + 2);
    }
    return {};
}

TEST(DebianPackage, HoldsTheInstallUnderUsrAndComputedDependencies)
{
    ASSERT_TRUE(fs::exists(DPKG_DEB)) << "scripts/bootstrap installs dpkg-deb";
    testing::TempDir output;
    const std::string config = std::string(testing::build::kBuildFolder) + "/CPackConfig.cmake";
    const auto pack = RunProcess(CPACK_PROGRAM, {"-G", "DEB", "--config", config, "-B", output.path().string()});
    ASSERT_EQ(pack.exitCode, 0) << pack.out << pack.err;
    std::vector<fs::path> packages;
    for (const auto &entry : fs::directory_iterator(output.path())) {
        if (entry.path().extension() == ".deb")
            packages.push_back(entry.path());
    }
    ASSERT_EQ(packages.size(), 1u);
    const fs::path package = packages.front();

    const auto fields = RunProcess(DPKG_DEB, {"--field", package.string()});
    ASSERT_EQ(fields.exitCode, 0) << fields.err;
    EXPECT_EQ(Field(fields.out, "Package"), "hoarvale");
    EXPECT_EQ(Field(fields.out, "Version"), PACKAGE_VERSION);
    EXPECT_EQ(package.filename().string(),
              "hoarvale_" + std::string(PACKAGE_VERSION) + "_" + Field(fields.out, "Architecture") + ".deb");
    const std::string depends = Field(fields.out, "Depends");
    // The command line carries its own C++ runtime; the window shares the system's, as its Qt does.
    std::vector<std::string> needed{"libc6 ("};
    if (WITH_WINDOW) {
        needed.push_back("libstdc++6 (");
        needed.push_back("libqt6widgets6 (");
    }
    for (const std::string &library : needed)
        EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from: " << depends;

    // The listing ends each line with the path, and a link's target after " -> ".
    const auto contents = RunProcess(DPKG_DEB, {"--contents", package.string()});
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    std::set<std::string> entries;
    std::istringstream lines(contents.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t path = line.find(" ./usr/");
        if (path != std::string::npos && !line.ends_with("/"))
            entries.insert(line.substr(path + 7));
    }
    EXPECT_EQ(entries, ExpectedEntries());

    // The changelog's latest entry is this version's, signed by the maintainer the control fields and the
    // copyright name.
    testing::TempDir unpacked;
    ASSERT_EQ(RunProcess(DPKG_DEB, {"--extract", package.string(), unpacked.path().string()}).exitCode, 0);
    const fs::path doc = unpacked / "usr/share/doc/hoarvale";
    const auto changelog = RunProcess("/bin/gzip", {"-d", "-c", (doc / "changelog.gz").string()});
    ASSERT_EQ(changelog.exitCode, 0) << changelog.err;
    const std::string maintainer = Field(fields.out, "Maintainer");
    EXPECT_EQ(changelog.out.rfind("hoarvale (" + std::string(PACKAGE_VERSION) + ") ", 0), 0u) << changelog.out;
    EXPECT_NE(changelog.out.find("\n -- " + maintainer + "  "), std::string::npos) << changelog.out;
    EXPECT_NE(TextOf(doc / "copyright").find("\nUpstream-Contact: " + maintainer + "\n"), std::string::npos);

    // Debian's own checks, the pedantic ones too: no error and no warning, and the programs built with the
    // hardening Debian asks for (whose tags are only informational).
    ASSERT_FALSE(std::string(LINTIAN).empty()) << "lintian is not installed (scripts/bootstrap test installs it)";
    const auto lintian = RunProcess(LINTIAN, {"--pedantic", "--display-info", package.string()});
    std::vector<std::string> findings;
    std::istringstream tags(lintian.out);
    for (std::string line; std::getline(tags, line);) {
        if (line.starts_with("E: ") || line.starts_with("W: ") || line.find(": hardening-") != std::string::npos)
            findings.push_back(line);
    }
    EXPECT_EQ(findings, std::vector<std::string>{}) << lintian.out << lintian.err;
    EXPECT_EQ(lintian.exitCode, 0) << lintian.err;
}

}  // namespace
}  // namespace hoarvale
