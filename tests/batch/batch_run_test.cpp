#include "batch/batch_run.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "batch/backup_store.h"
#include "batch/texture_list.h"
#include "bitmap8.h"
#include "platform/files/replacement_file.h"
#include "season/snow.h"
#include "season/texture_rewrite.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/resource_limits.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

using testing::TempDir;
using testing::WriteText;
namespace fs = std::filesystem;
using testing::PrintTo;

// A texture that tells where it came from: a 2x2 bitmap with the name after its pixels, which the conversions keep
// as they are.
testing::Bytes NamedTexture(const std::string &name)
{
    tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 2;
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        bitmap.palette[i] = season::PaletteEntry{v, v, static_cast<std::uint8_t>(v / 2), 0};
    }
    bitmap.pixels.assign(4, 7);
    testing::Bytes bytes = tools::EncodeBitmap8(bitmap);
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

// The name a texture or result carries after its pixels, with its season: 's' for a texture as made, else the
// letter of the season whose colours it has.
std::string Origin(const testing::Bytes &bytes)
{
    const testing::Bytes texture = NamedTexture("");
    if (bytes.size() < texture.size())
        return "?";
    const std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(texture.size()), bytes.end());
    for (const season::Season season : {season::Season::Winter, season::Season::Fall}) {
        testing::Bytes converted = texture;
        season::SnowGenerator snow;
        season::RewriteTextureBytes(converted, season, season == season::Season::Winter ? 70 : 12, snow);
        // Snow greys vary, so only the entries that stay below the winter threshold are compared.
        if (std::equal(converted.begin() + 54, converted.begin() + 54 + 4 * 40, bytes.begin() + 54))
            return std::string(1, season::SeasonLetter(season)) + ":" + name;
    }
    return "s:" + name;
}

// Records what the run selects and writes; every result is written by the run itself.
class FolderHost : public batch::BatchHost {
public:
    FolderHost(fs::path textures, fs::path destination)
        : textureFolder(textures.string()), destinationFolder(destination.string()), backupStore(keptIn_ / "kept")
    {
    }

    std::string TextureFolder() override { return textureFolder; }
    std::string DestinationFolder() override { return destinationFolder; }
    season::SeasonNumbers Numbers() override { return {70, 12}; }
    fs::path BackupStore() override { return backupStore; }

    void Selected(const batch::TextureSelection &selection, season::Season, bool converted) override
    {
        selected.push_back(fs::path(selection.Path()).filename().string());
        conversions += converted ? 1 : 0;
        if (onSelect)
            onSelect(*this);
    }

    void Unreadable(const platform::FileError &error) override { unreadable.push_back(error.path); }
    void Wrote(const std::string &destination, std::error_code error) override
    {
        ++writes;
        if (error)
            failed.emplace_back(fs::path(destination).filename().string(), error);
    }
    void Refused(const std::string &destination, std::error_code reason) override
    {
        refused.emplace_back(fs::path(destination).filename().string(), reason);
    }

private:
    // The store is made in a folder of its own, so that even a run into a test's own folder keeps its store, and
    // the folder it is made in, within the test's reach.
    TempDir keptIn_;

public:
    std::string textureFolder;
    std::string destinationFolder;
    fs::path backupStore;
    // The results not written, by file name, with the reason.
    std::vector<std::pair<std::string, std::error_code>> failed;
    std::vector<std::pair<std::string, std::error_code>> refused;
    std::vector<std::string> selected;  // File names, in the order selected.
    std::vector<std::string> unreadable;
    int conversions = 0;
    int writes = 0;  // Results written or tried.
    std::function<void(FolderHost &)> onSelect;
};

// Runs the batch with a selection of its own, as a program right after start-up.
batch::BatchReport RunFresh(const fs::path &list, season::Season season, FolderHost &host)
{
    season::SnowGenerator snow;
    batch::TextureSelection selection(snow);
    return batch::RunBatch(list, season, selection, host);
}

// Each file in the folder with where it came from.
std::map<std::string, std::string> FilesIn(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = Origin(testing::ReadBytes(entry.path()));
    return files;
}

// Each texture carries its own name, so an output shows where it came from.
// A name with a line end cannot be a file name on Windows; there such a case shows only that the name is not asked
// for. A name with a delimiter in it gets its folder.
void MakeTextures(const fs::path &folder, const std::vector<std::string> &names)
{
    for (const std::string &name : names) {
        if (!testing::kControlCharactersInFileNames && name.find_first_of("\r\n") != std::string::npos)
            continue;
        fs::create_directories((folder / name).parent_path());
        testing::WriteBytes(folder / name, NamedTexture(name));
    }
}

std::string Repeat(const std::string &line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

// "000000s1.bmp", "000001s1.bmp", ...: twelve characters with 's' at index 6.
std::vector<std::string> NumberedNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string digits = std::to_string(i);
        names.push_back(std::string(6 - digits.size(), '0') + digits + "s1.bmp");
    }
    return names;
}

struct ListCase {
    const char *name;
    std::string list;
    std::vector<std::string> textures;  // Present in the texture folder.
    season::Season season;
    std::vector<std::string> selected;
    std::map<std::string, std::string> outputs;  // Destination file: the season letter and its texture's name.
    int missing = 0;
    int copies = -1;  // One a selection unless said.
    int refused = 0;
    std::vector<std::string> folders = {};  // Folders made in the texture folder.
};

const std::vector<std::string> k294 = NumberedNames(294);
const std::vector<std::string> k300 = NumberedNames(300);

const ListCase kListCases[] = {
    {"WinterWritesTheWinterLetter",
     "010203s1.bmp\n",
     {"010203s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}}},
    {"FallWritesTheFallLetter",
     "010203s1.bmp\n",
     {"010203s1.bmp"},
     season::Season::Fall,
     {"010203s1.bmp"},
     {{"010203f1.bmp", "f:010203s1.bmp"}}},
    {"TrailingTextIsIgnored",
     "010203s1.bmp  from the old set\n010204s1.bmpX\n",
     {"010203s1.bmp", "010204s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp", "010204s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}, {"010204w1.bmp", "w:010204s1.bmp"}}},
    // A short line keeps its line end in the name, so even a file named with one is not selected: it counts as not
    // found. A blank line names nothing and is not counted.
    {"ShortLinesAreNotFoundAndBlankLinesNothing",
     "\n010203\nabc\n\r\n\n010203s1.bmp\n",
     {"010203", "abc\n", "010203s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}},
     2},
    {"ShortLinesThatReachElsewhereAreRefused",
     "..\n.\n/etc/passwd\nab\\c\n01020s1.bmp\n",
     {"01020s1.bmp"},
     season::Season::Winter,
     {},
     {},
     1,
     0,
     4},
    {"CrLfLineEnds",
     "010203s1.bmp\r\n010204s1.bmp\r\nabc\r\n",
     {"010203s1.bmp", "010204s1.bmp", "abc\n", "abc\r"},
     season::Season::Fall,
     {"010203s1.bmp", "010204s1.bmp"},
     {{"010203f1.bmp", "f:010203s1.bmp"}, {"010204f1.bmp", "f:010204s1.bmp"}},
     1},
    {"LastLineWithoutLineEndIsAWholeName",
     "010203s1.bmp\n010204s1.bmp",
     {"010203s1.bmp", "010204s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp", "010204s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}, {"010204w1.bmp", "w:010204s1.bmp"}}},
    // However short: it is selected, but a name without a seventh character has no season name to be written as.
    {"ShortLastLineIsSelectedButNotWritten",
     "010203s1.bmp\nabcdef",
     {"010203s1.bmp", "abcdef"},
     season::Season::Winter,
     {"010203s1.bmp", "abcdef"},
     {{"010203w1.bmp", "w:010203s1.bmp"}},
     0,
     1,
     1},
    {"ZeroByteEndsTheName",
     std::string("010203s\0"
                 "1.bmp\n",
                 14),
     {"010203s"},
     season::Season::Winter,
     {"010203s"},
     {{"010203w", "w:010203s"}}},
    {"EmptyListDoesNothing", "", {"010203s1.bmp"}, season::Season::Winter, {}, {}},
    {"LongLineIsReadInPieces",
     "010203s1.bmp" + std::string(242, 'x') + "010204s1.bmp and more\n010205s1.bmp\n",
     {"010203s1.bmp", "010204s1.bmp", "010205s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp", "010204s1.bmp", "010205s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}, {"010204w1.bmp", "w:010204s1.bmp"}, {"010205w1.bmp", "w:010205s1.bmp"}},
     0},
    // 253 characters and CR LF fill one read, so the 294th pass reaches the name after 293 such lines.
    {"CrLfLinesOf253CharactersAreOnePieceEach",
     Repeat("zzzzzzzzzzzz" + std::string(241, 'x') + "\r\n", 293) + "010203s1.bmp\r\n",
     {"010203s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}},
     293},
    // The 294th pass reads the first piece of the long line; its second piece would be a 295th.
    {"PiecesCountAsPasses",
     Repeat("zzzzzzzzzzzz\n", 293) + "010203s1.bmp" + std::string(242, 'x') + "010204s1.bmp\n",
     {"010203s1.bmp", "010204s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}},
     293},
    {"DuplicatesAreSelectedEachTime",
     "010203s1.bmp\n010203s1.bmp\n010204s1.bmp\n010203s1.bmp\n",
     {"010203s1.bmp", "010204s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp", "010203s1.bmp", "010204s1.bmp", "010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}, {"010204w1.bmp", "w:010204s1.bmp"}}},
    {"SeventhCharacterNeedNotBeS",
     "010203t1.bmp\n",
     {"010203t1.bmp"},
     season::Season::Winter,
     {"010203t1.bmp"},
     {{"010203w1.bmp", "w:010203t1.bmp"}}},
    {"UpperCaseNamesKeepTheirCase",
     "010203S1.BMP\n",
     {"010203S1.BMP"},
     season::Season::Fall,
     {"010203S1.BMP"},
     {{"010203f1.BMP", "f:010203S1.BMP"}}},
    {"MissingTexturesAreSkipped",
     "010203s1.bmp\n010204s1.bmp\n",
     {"010204s1.bmp"},
     season::Season::Winter,
     {"010204s1.bmp"},
     {{"010204w1.bmp", "w:010204s1.bmp"}},
     1},
    // No file list shows a folder, so a folder of a listed name is not found, as a missing texture is.
    {"AFolderOfTheNameIsNotFound",
     "010203s1.bmp\n010204s1.bmp\n",
     {"010204s1.bmp"},
     season::Season::Winter,
     {"010204s1.bmp"},
     {{"010204w1.bmp", "w:010204s1.bmp"}},
     1,
     -1,
     0,
     {"010203s1.bmp"}},
};

class ListRules : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListRules, SelectsAndWritesWhatTheListNames)
{
    const ListCase &c = GetParam();
    TempDir dir;
    fs::create_directories(dir / "textures");
    fs::create_directories(dir / "out");
    MakeTextures(dir / "textures", c.textures);
    for (const std::string &folder : c.folders)
        fs::create_directory(dir / "textures" / folder);
    WriteText(dir / "list.txt", c.list);

    FolderHost host(dir / "textures", dir / "out");
    const batch::BatchReport report = RunFresh(dir / "list.txt", c.season, host);
    EXPECT_FALSE(report.listProblem);
    const int copies = c.copies >= 0 ? c.copies : static_cast<int>(c.selected.size());
    EXPECT_EQ(host.selected, c.selected);
    EXPECT_EQ(FilesIn(dir / "out"), c.outputs);
    EXPECT_EQ(host.writes, copies);
    EXPECT_EQ(report.missing, c.missing);
    EXPECT_EQ(report.refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(Batch, ListRules, ::testing::ValuesIn(kListCases), testing::RowName());

TEST(BatchRun, ReadsOnlyTheFirst294Lines)
{
    TempDir dir;
    MakeTextures(dir.path(), k300);
    fs::create_directories(dir / "out");
    WriteText(dir / "list.txt", testing::LinesOf(k300));

    FolderHost host(dir.path(), dir / "out");
    RunFresh(dir / "list.txt", season::Season::Winter, host);
    EXPECT_EQ(host.selected, k294);
    EXPECT_EQ(FilesIn(dir / "out").size(), 294u);
    EXPECT_FALSE(fs::exists(dir / "out" / "000294w1.bmp"));
}

// Only a regular file is a list: a pipe without a writer must not hang the run, nor a folder fail it part way.
TEST(BatchRun, ListThatCannotBeOpenedDoesNothingAndSaysWhy)
{
    TempDir dir;
    MakeTextures(dir.path(), {"010203s1.bmp"});
    fs::create_directories(dir / "folder");
    const bool pipe = testing::MakeFifo(dir / "pipe");
    const std::pair<const char *, const char *> cases[] = {
        {"missing.txt", "No such file or directory"},
        {"folder", testing::kNotARegularFile},
        {"pipe", testing::kNotARegularFile},
    };
    for (const auto &[list, problem] : cases) {
        SCOPED_TRACE(list);
        if (!pipe && std::string_view(list) == "pipe")
            continue;
        FolderHost host(dir.path(), dir.path());
        const batch::BatchReport report = RunFresh(dir / list, season::Season::Winter, host);
        EXPECT_EQ(report.listProblem, problem);
        EXPECT_TRUE(host.selected.empty());
    }
    EXPECT_EQ(FilesIn(dir.path()).size(), 1u);
}

TEST(BatchRun, TextureFolderAsDestinationWritesBesideTheTexturesAndOnlyOnce)
{
    TempDir dir;
    MakeTextures(dir.path(), {"010203s1.bmp"});
    WriteText(dir / "list.txt", "010203s1.bmp\n");
    FolderHost host(dir.path(), dir.path());
    RunFresh(dir / "list.txt", season::Season::Winter, host);
    // The passes after the list's end do not pick up the output just written and convert it again.
    EXPECT_EQ(host.selected, std::vector<std::string>{"010203s1.bmp"});
    EXPECT_EQ(FilesIn(dir.path()),
              (std::map<std::string, std::string>{
                  {"010203s1.bmp", "s:010203s1.bmp"}, {"010203w1.bmp", "w:010203s1.bmp"}, {"list.txt", "?"}}));
}

// A listed texture whose result would be written over it.
struct OverTheTexture {
    const char *name;
    std::string texture;
    season::Season season;
    bool destinationIsALink;  // Else the texture folder itself.
};

class BatchRunKeepsTheTexture : public ::testing::TestWithParam<OverTheTexture> {};

TEST_P(BatchRunKeepsTheTexture, NeverWritesOverTheTextureItReads)
{
    const OverTheTexture &c = GetParam();
    TempDir dir;
    MakeTextures(dir.path(), {c.texture});
    WriteText(dir / "list.txt", c.texture + "\n");
    if (c.destinationIsALink) {
        std::error_code noLink;
        fs::create_directory_symlink(dir.path(), dir / "link", noLink);
        if (noLink)
            GTEST_SKIP() << "no symbolic link can be made here: " << noLink.message();
    }
    FolderHost host(dir.path(), c.destinationIsALink ? dir / "link" : dir.path());
    const batch::BatchReport report = RunFresh(dir / "list.txt", c.season, host);
    EXPECT_EQ(testing::ReadBytes(dir / c.texture), NamedTexture(c.texture));
    EXPECT_EQ(report.refused, 1);
    EXPECT_EQ(host.writes, 0);
    // Nor is anything left beside it from the result that was not written.
    EXPECT_EQ(FilesIn(dir.path()),
              (std::map<std::string, std::string>{{c.texture, "s:" + c.texture}, {"list.txt", "?"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, BatchRunKeepsTheTexture,
    ::testing::Values(OverTheTexture{"SeasonLetterAlreadyInPlace", "010203w1.bmp", season::Season::Winter, false},
                      OverTheTexture{"DestinationALinkToTheTextureFolder", "010203f1.bmp", season::Season::Fall, true}),
    testing::RowName());

TEST(BatchRun, NamesThatReachOutsideTheirFolderAreRefused)
{
    TempDir dir;
    fs::create_directories(dir / "textures" / "sub");
    fs::create_directories(dir / "out");
    MakeTextures(dir / "textures", {"sub/0102.bmp", "ab\\cdefghijk"});
    MakeTextures(dir.path(), {"010203s1.bmp"});
    MakeTextures(dir.path(), {"01020.bmp"});
    WriteText(dir / "list.txt", "sub/0102.bmp\nab\\cdefghijk\n../01020.bmp\n..");

    FolderHost host(dir / "textures", dir / "out");
    const batch::BatchReport report = RunFresh(dir / "list.txt", season::Season::Winter, host);
    EXPECT_TRUE(host.selected.empty());
    EXPECT_TRUE(FilesIn(dir / "out").empty());
    EXPECT_EQ(report.refused, 4);
}

TEST(BatchRun, ReadsBothFoldersAfreshInEveryPass)
{
    TempDir dir;
    for (const char *folder : {"a", "b", "out1", "out2"})
        fs::create_directories(dir / folder);
    MakeTextures(dir / "a", {"010203s1.bmp"});
    MakeTextures(dir / "b", {"010204s1.bmp"});
    WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n");

    FolderHost host(dir / "a", dir / "out1");
    host.onSelect = [&dir](FolderHost &self) {
        self.textureFolder = (dir / "b").string();
        if (self.selected.size() == 2)
            self.destinationFolder = (dir / "out2").string();
    };
    RunFresh(dir / "list.txt", season::Season::Winter, host);
    EXPECT_EQ(FilesIn(dir / "out1"), (std::map<std::string, std::string>{{"010203w1.bmp", "w:010203s1.bmp"}}));
    EXPECT_EQ(FilesIn(dir / "out2"), (std::map<std::string, std::string>{{"010204w1.bmp", "w:010204s1.bmp"}}));
}

// Open descriptors of this process that lead to the file.
int OpenHandlesTo(const fs::path &file)
{
    int count = 0;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored) == file)
            ++count;
    }
    return count;
}

TEST(BatchRun, AnErrorInASelectionEndsTheRunKeepingEarlierOutputs)
{
    TempDir dir;
    fs::create_directories(dir / "out");
    MakeTextures(dir.path(), {"010203s1.bmp", "010205s1.bmp"});
    WriteText(dir / "010204s1.bmp", "a text of more than eighteen characters");
    WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n010205s1.bmp\n");

    FolderHost host(dir.path(), dir / "out");
    bool listWasOpenWhileSelecting = false;
    host.onSelect = [&](FolderHost &) { listWasOpenWhileSelecting = OpenHandlesTo(dir / "list.txt") > 0; };
    const batch::BatchReport report = RunFresh(dir / "list.txt", season::Season::Winter, host);
    ASSERT_TRUE(report.failure);
    EXPECT_EQ(report.failure->fault, platform::FileFault::NotValid);
    EXPECT_EQ(report.failure->path, (dir / "010204s1.bmp").string());
    EXPECT_EQ(host.selected, (std::vector<std::string>{"010203s1.bmp"}));
    EXPECT_EQ(FilesIn(dir / "out"), (std::map<std::string, std::string>{{"010203w1.bmp", "w:010203s1.bmp"}}));
#ifdef __linux__
    EXPECT_TRUE(listWasOpenWhileSelecting);
    EXPECT_EQ(OpenHandlesTo(dir / "list.txt"), 0);
#endif
}

// What stands at a result's destination before the run: only nothing or a file its owner may write is replaced.
struct DestinationCase {
    const char *name;
    // Makes what stands at the destination; `elsewhere` is a folder outside the destination folder.
    void (*make)(const fs::path &destination, const fs::path &elsewhere);
    bool readOnly;  // Refused as read-only, else as no file.
};

void MakeReadOnly(const fs::path &file)
{
    WriteText(file, "protected");
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

const DestinationCase kDestinationCases[] = {
    {"ReadOnlyFile", [](const fs::path &at, const fs::path &) { MakeReadOnly(at); }, true},
    {"Folder", [](const fs::path &at, const fs::path &) { fs::create_directory(at); }, false},
#ifndef _WIN32
    {"LinkToReadOnlyFile",
     [](const fs::path &at, const fs::path &elsewhere) {
         MakeReadOnly(elsewhere / "protected.bmp");
         fs::create_symlink(elsewhere / "protected.bmp", at);
     },
     true},
    {"LinkToFolder", [](const fs::path &at, const fs::path &elsewhere) { fs::create_directory_symlink(elsewhere, at); },
     false},
    {"Pipe", [](const fs::path &at, const fs::path &) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); }, false},
    {"LinkToPipe",
     [](const fs::path &at, const fs::path &elsewhere) {
         ASSERT_EQ(mkfifo((elsewhere / "pipe").c_str(), 0666), 0);
         fs::create_symlink(elsewhere / "pipe", at);
     },
     false},
    {"LinkToCharacterDevice", [](const fs::path &at, const fs::path &) { fs::create_symlink("/dev/null", at); }, false},
    // Making a device node takes root.
    {"CharacterDevice",
     [](const fs::path &at, const fs::path &) {
         if (mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
             GTEST_SKIP() << "making a device node takes root";
     },
     false},
    {"Socket",
     [](const fs::path &at, const fs::path &) {
         const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(at.string().size(), sizeof address.sun_path);
         at.string().copy(address.sun_path, sizeof address.sun_path - 1);
         ASSERT_EQ(bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
         close(socket);
     },
     false},
#endif
};

class BatchDestinations : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(BatchDestinations, AreRefusedWhenTheyAreNoWritableFile)
{
    TempDir dir;
    for (const char *folder : {"textures", "out", "elsewhere"})
        fs::create_directories(dir / folder);
    MakeTextures(dir / "textures", {"010203s1.bmp", "010204s1.bmp"});
    WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n");
    const fs::path destination = dir / "out" / "010203w1.bmp";
    GetParam().make(destination, dir / "elsewhere");
    if (IsSkipped())
        return;
    const fs::file_type before = fs::symlink_status(destination).type();

    FolderHost host(dir / "textures", dir / "out");
    const batch::BatchReport report = RunFresh(dir / "list.txt", season::Season::Winter, host);
    EXPECT_EQ(report.refused, 1);
    const std::error_code reason = GetParam().readOnly ? platform::ReadOnlyError() : platform::NotAFileError();
    EXPECT_EQ(host.refused, (std::vector<std::pair<std::string, std::error_code>>{{"010203w1.bmp", reason}}));
    EXPECT_TRUE(host.failed.empty());
    EXPECT_EQ(fs::symlink_status(destination).type(), before);
    if (GetParam().readOnly) {
        EXPECT_EQ(testing::ReadText(destination), "protected");
    }
    EXPECT_EQ(Origin(testing::ReadBytes(dir / "out" / "010204w1.bmp")), "w:010204s1.bmp");
    EXPECT_TRUE(batch::ListBackupRuns(host.backupStore).empty()) << "nothing was replaced, so nothing is kept";
}

INSTANTIATE_TEST_SUITE_P(Kinds, BatchDestinations, ::testing::ValuesIn(kDestinationCases), testing::RowName());

#ifndef _WIN32
// (device, file number) of a file, which a hard link shares.
std::pair<std::uintmax_t, std::uintmax_t> IdentityOf(const fs::path &file)
{
    struct stat status {};
    stat(file.c_str(), &status);
    return {status.st_dev, status.st_ino};
}
#endif

// Each file a run replaces is kept, linked rather than copied, with its size in the run's manifest; a destination
// the run wrote already is not kept again; a restore puts the files back, empties the run and keeps the results.
TEST(BatchBackups, KeepsWhatARunReplacesAndPutsItBack)
{
    TempDir dir;
    fs::create_directories(dir / "out");
    MakeTextures(dir.path(), {"010203s1.bmp", "010204s1.bmp", "010205s1.bmp"});
    WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n010205s1.bmp\n010203s1.bmp\n");
    WriteText(dir / "out" / "010203w1.bmp", "the user's own");
    WriteText(dir / "out" / "010205w1.bmp", "an older set");
#ifndef _WIN32
    const auto identity = IdentityOf(dir / "out" / "010203w1.bmp");
#endif

    FolderHost host(dir.path(), dir / "out");
    RunFresh(dir / "list.txt", season::Season::Winter, host);
    EXPECT_TRUE(host.failed.empty());
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(host.backupStore);
    ASSERT_EQ(runs.size(), 1u);
    const batch::BackupRunRecord &run = runs.front();
    EXPECT_EQ(fs::path(run.folder), fs::canonical(dir / "out"));
    EXPECT_EQ(run.season, "winter");
    EXPECT_FALSE(run.time.empty());
    std::vector<std::pair<std::string, std::uintmax_t>> kept;
    for (const batch::KeptFile &file : run.files)
        kept.emplace_back(file.name, file.size);
    EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::uintmax_t>>{{"010203w1.bmp", 14}, {"010205w1.bmp", 12}}));
    const fs::path keptFile = host.backupStore / run.name / "files" / "010203w1.bmp";
    EXPECT_EQ(testing::ReadText(keptFile), "the user's own");
#ifndef _WIN32
    EXPECT_EQ(IdentityOf(keptFile), identity) << "a hard link, not a copy";
#endif
    EXPECT_EQ(FilesIn(dir / "out").at("010203w1.bmp"), "w:010203s1.bmp");

    const auto restored = batch::RestoreBackupRun(host.backupStore, std::nullopt, false);
    ASSERT_TRUE(std::holds_alternative<batch::RestoreReport>(restored)) << std::get<std::string>(restored);
    for (const batch::RestoredFile &file : std::get<batch::RestoreReport>(restored).files)
        EXPECT_EQ(file.outcome, batch::RestoredFile::Outcome::PutBack) << file.name << ": " << file.reason.message();
    EXPECT_EQ(testing::ReadText(dir / "out" / "010203w1.bmp"), "the user's own");
    EXPECT_EQ(testing::ReadText(dir / "out" / "010205w1.bmp"), "an older set");
    EXPECT_EQ(FilesIn(dir / "out").at("010204w1.bmp"), "w:010204s1.bmp") << "a new result stays";
    EXPECT_FALSE(fs::exists(host.backupStore / run.name));
    const std::vector<batch::BackupRunRecord> left = batch::ListBackupRuns(host.backupStore);
    ASSERT_EQ(left.size(), 1u) << "the restore keeps the results it replaced";
    EXPECT_TRUE(left.front().IsRestore());
    EXPECT_EQ(left.front().files.size(), 2u);
}

// A store that fails its check stops the run before the first texture, naming the store: nothing is written.
TEST(BatchBackups, AStoreThatFailsStopsTheRunFirst)
{
    TempDir dir;
    fs::create_directories(dir / "out");
    MakeTextures(dir.path(), {"010203s1.bmp", "010204s1.bmp"});
    WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n");
    WriteText(dir / "out" / "010203w1.bmp", "the user's own");
    FolderHost host(dir.path(), dir / "out");
    WriteText(host.backupStore, "a file where the store's folder would be");

    const batch::BatchReport report = RunFresh(dir / "list.txt", season::Season::Winter, host);
    ASSERT_TRUE(report.stopped);
    EXPECT_NE(report.stopped->find("'" + host.backupStore.string() + "'"), std::string::npos) << *report.stopped;
    EXPECT_TRUE(host.selected.empty());
    EXPECT_EQ(FilesIn(dir / "out").size(), 1u);
    EXPECT_EQ(testing::ReadText(dir / "out" / "010203w1.bmp"), "the user's own");
}

#ifndef _WIN32
// A file that cannot be kept is not replaced: that result is not written and is named, and the run goes on. Here
// the copy of a file others may write (never linked into the store) outgrows the file size limit, as on a full disk.
TEST(BatchBackups, AFileThatCannotBeKeptIsNotReplaced)
{
    TempDir dir;
    fs::create_directories(dir / "out");
    MakeTextures(dir.path(), {"010203s1.bmp", "010204s1.bmp"});
    WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n");
    const std::string own(1 << 20, 'u');
    WriteText(dir / "out" / "010203w1.bmp", own);
    fs::permissions(dir / "out" / "010203w1.bmp", fs::perms(0666));
    FolderHost host(dir.path(), dir / "out");
    const std::optional<int> status = testing::RunWithFileSizeLimit(512 * 1024, [&] {
        RunFresh(dir / "list.txt", season::Season::Winter, host);
        const bool named =
            host.failed.size() == 1 && host.failed.front().first == "010203w1.bmp" &&
            host.failed.front().second.message().find("could not be kept: File too large") != std::string::npos;
        return named ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(testing::ReadText(dir / "out" / "010203w1.bmp"), own);
    EXPECT_EQ(FilesIn(dir / "out").at("010204w1.bmp"), "w:010204s1.bmp");
    EXPECT_EQ(FilesIn(dir / "out").size(), 2u) << "no temporary file is left";
    EXPECT_TRUE(batch::ListBackupRuns(host.backupStore).empty());
}
#endif

// Tells every result, and every name that writes none, in list order, as it records them.
class TellingHost : public FolderHost {
public:
    using FolderHost::FolderHost;

    void NotFound(const std::string &name) override { told.push_back("not found " + Line(name)); }
    void Refused(const std::string &name, batch::Refusal) override { told.push_back("refused " + Line(name)); }
    void Wrote(const std::string &destination, std::error_code error) override
    {
        FolderHost::Wrote(destination, error);
        told.push_back((error ? "failed " : "wrote ") + fs::path(destination).filename().string());
    }

    std::vector<std::string> told;

private:
    // A short line keeps its line end in the name.
    static std::string Line(const std::string &name) { return name.substr(0, name.find_first_of("\r\n")); }
};

// The host hears of each result right after it is written, before anything that follows it in the list, and of every
// result written before something ended the run.
TEST(BatchBackups, ResultsAreToldInListOrderAndBeforeTheRunEnds)
{
    TempDir dir;
    fs::create_directories(dir / "out");
    const std::vector<std::string> textures{"010203s1.bmp", "010204s1.bmp", "010205s1.bmp", "010206s1.bmp"};
    MakeTextures(dir.path(), textures);
    for (const std::string &name : textures)
        for (const char *result : {"w1.bmp", "f1.bmp"})
            WriteText(dir / "out" / (name.substr(0, 6) + result), "an older set");
    WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n090909s1.bmp\n010205s1.bmp\n010203s1.bmp\n"
                                "a/../b.bmp\nshort\n010206s1.bmp\n");

    TellingHost host(dir.path(), dir / "out");
    RunFresh(dir / "list.txt", season::Season::Winter, host);
    EXPECT_EQ(host.told, (std::vector<std::string>{"wrote 010203w1.bmp", "wrote 010204w1.bmp", "not found 090909s1.bmp",
                                                   "wrote 010205w1.bmp", "wrote 010203w1.bmp", "refused a/../b.bmp",
                                                   "not found short", "wrote 010206w1.bmp"}));
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(host.backupStore);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().files.size(), 4u) << "each replaced once, the second result over the first not kept";

    // A host that ends the run at the second texture has heard of the result before it, which is in place.
    TellingHost ending(dir.path(), dir / "out");
    ending.onSelect = [](FolderHost &self) {
        if (self.selected.size() == 2)
            throw std::runtime_error("stopped");
    };
    EXPECT_THROW(RunFresh(dir / "list.txt", season::Season::Fall, ending), std::runtime_error);
    EXPECT_EQ(ending.told, (std::vector<std::string>{"wrote 010203f1.bmp"}));
    EXPECT_EQ(FilesIn(dir / "out").at("010203f1.bmp"), "f:010203s1.bmp");
}

// A CR LF is one line end wherever the list's reads split it: with the CR the last byte of one read and the LF the
// first of the next, no empty line comes between, and the 294th piece is still the last texture listed.
TEST(TextureList, ACarriageReturnAndLineFeedSplitBetweenReadsAreOneLineEnd)
{
    TempDir dir;
    std::string list;
    while (list.size() + 14 <= 4088)
        list += "010101s1.bmp\r\n";
    ASSERT_EQ(list.size(), 4088u);
    // A short line whose CR is the 4096th byte.
    list += "short..\r\n";
    ASSERT_EQ(list.find('\r', 4088), 4095u);
    // The 293 lines so far, then as many more as make the last texture the 294th.
    for (int lines = 293; lines + 1 < batch::kListPasses; ++lines)
        list += "010101s1.bmp\r\n";
    list += "060707s1.bmp\r\n";
    WriteText(dir / "list.txt", list);

    batch::TextureList read(dir / "list.txt");
    std::vector<std::string> names;
    while (const std::optional<std::string> name = read.NextName())
        names.push_back(*name);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(batch::kListPasses));
    EXPECT_EQ(names[292], "short..\n");
    EXPECT_EQ(names.back(), "060707s1.bmp");
}

#ifndef _WIN32
// Before a result is written, the temporary files killed writers left for it go: only those of this run's results,
// of the exact shape a writer names them, and none that anyone holds a lock of any kind on.
TEST(BatchRun, RemovesOnlyItsOwnResultsLeftoverTemporaries)
{
    TempDir dir;
    fs::create_directories(dir / "out");
    MakeTextures(dir.path(), {"010203s1.bmp"});
    WriteText(dir / "list.txt", "010203s1.bmp\n");
    const fs::path out = dir / "out";
    const std::vector<std::string> stale{".010203w1.bmp.tmp-a1B2c3", ".010203w1.bmp.tmp-zzzzzz"};
    const std::vector<std::string> kept{
        ".notes_w.txt.tmp-abcdef",  ".aaaaaaw.tmp-abcdef",      ".090909w9.bmp.tmp-zzzzzz", ".010203w1.bmp.tmp-abcde",
        ".010203w1.bmp.tmp-abc_ef", ".010203f1.bmp.tmp-abcdef", ".010203w1.bmp.tmp-flockd", ".010203w1.bmp.tmp-posixl"};
    for (const auto &name : stale)
        WriteText(out / name, "left by a killed run");
    for (const auto &name : kept)
        WriteText(out / name, "not the run's to remove");
    ASSERT_EQ(mkfifo((out / ".010203w1.bmp.tmp-pipeXX").c_str(), 0666), 0);
    const int whole = open((out / ".010203w1.bmp.tmp-flockd").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(whole, LOCK_EX), 0);
    const int record = open((out / ".010203w1.bmp.tmp-posixl").c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(record, F_SETLK, &lock), 0);

    FolderHost host(dir.path(), out);
    RunFresh(dir / "list.txt", season::Season::Winter, host);
    close(whole);
    close(record);
    for (const auto &name : stale)
        EXPECT_FALSE(fs::exists(out / name)) << name;
    for (const auto &name : kept)
        EXPECT_TRUE(fs::exists(out / name)) << name;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(out / ".010203w1.bmp.tmp-pipeXX")));
    EXPECT_EQ(FilesIn(out).at("010203w1.bmp"), "w:010203s1.bmp");
}
#endif

}  // namespace
}  // namespace hoarvale
